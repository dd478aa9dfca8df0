#!/usr/bin/env bash
# Installs what is missing and builds everything.
#   scripts/build.sh          gcc, into build/
#   scripts/build.sh clang    clang with AddressSanitizer, UndefinedBehaviorSanitizer
#                             and the libFuzzer targets, into build-clang/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
case "${1:-}" in
"")
  cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build build -j "$(nproc)"
  ;;
clang)
  # Assertions on (a debug build) at -O1, which keeps the sanitized tests quick.
  CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DBLOCKFALL_FUZZ=ON >/dev/null
  cmake --build build-clang -j "$(nproc)"
  ;;
*)
  echo "usage: $0 [clang]" >&2
  exit 2
  ;;
esac
