#!/usr/bin/env bash
# Formats the C and C++ sources with the tree's one .clang-format;
# --check only lists the files that would change (exit 1 when any would).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*' 'tests/*' 'bench/*' 'tools/*' 'server/*' 'common/*' |
    grep -E '\.(c|cpp|h)$' | grep -v '/corpus/')
if [ "${1:-}" = "--check" ]; then
    changed=0
    for f in "${files[@]}"; do
        if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then echo "$f"; changed=1; fi
    done
    exit $changed
fi
clang-format -i "${files[@]}"
