#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz) for longer than the tests do.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 60); TARGETs by name (level, scene, prefs, ...;
# default all). FUZZ_JOBS=N runs N targets at once (default 1). Builds the
# clang build (build-clang/) first. Each target's corpus grows in
# build-clang/fuzz/NAME/corpus; an input that crashes it is kept as
# build-clang/fuzz/NAME/crash-* and the script fails. Add such an input to
# tests/fuzz/corpus/NAME/ once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
bash scripts/build.sh clang >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-clang/fuzz_*; do targets+=("${f#build-clang/fuzz_}"); done
fi
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_one() {
  local name=$1 work="build-clang/fuzz/$1"
  [ -x "build-clang/fuzz_$name" ] || { echo "fuzz.sh: no target \"$name\"" >&2; return 1; }
  mkdir -p "$work/corpus"
  local seeds=("$work/seeds")
  [ -d "tests/fuzz/corpus/$name" ] && seeds+=("tests/fuzz/corpus/$name")
  if "build-clang/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" >"$work/fuzz.log" 2>&1; then
    echo "$name: no fault in ${seconds}s ($(grep -o 'cov: [0-9]*' "$work/fuzz.log" | tail -n 1))"
  else
    echo "$name: FAULT, see $work/fuzz.log and $(ls -t "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | head -n 1)"
    return 1
  fi
}
export -f run_one
export seconds
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'run_one "$1"' _ {}
