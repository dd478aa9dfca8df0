#!/usr/bin/env bash
# Installs what is missing, builds the gcc build (build/) and the clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-clang/), and
# runs every test in each, the clang build's also running each fuzz target
# over its seeds and a few seconds of new inputs; each build's tests are
# pointed at the other (BLOCKFALL_OTHER_BUILD) to cross-verify runs. Extra
# arguments go to both ctest runs (e.g. -R Level). TEST_BUILDS="gcc" or
# "clang" builds and runs one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${TEST_BUILDS:-gcc clang}
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The PostgreSQL store tests run against a throwaway cluster, unless the
# caller already points BLOCKFALL_TEST_PG_URL at one.
bash scripts/install-deps.sh
if [ -z "${BLOCKFALL_TEST_PG_URL:-}" ]; then
  pg_dir=$(mktemp -d /tmp/blockfall-pg.XXXXXX)
  stop_cluster() {
    bash scripts/pg_cluster.sh stop "$pg_dir" || true
    rm -rf "$pg_dir"
  }
  trap stop_cluster EXIT
  BLOCKFALL_TEST_PG_URL=$(bash scripts/pg_cluster.sh start "$pg_dir")
  export BLOCKFALL_TEST_PG_URL
fi

# Both builds first: each build's tests also prove runs recorded by the
# other through its verifier (tests/levels/CrossBuildRunTest.cpp), so a
# verifier built by one compiler judges runs played by the other alike.
for b in $builds; do
  case "$b" in
  gcc) bash scripts/build.sh ;;
  clang) bash scripts/build.sh clang ;;
  *)
    echo "test.sh: unknown build \"$b\" (gcc or clang)" >&2
    exit 2
    ;;
  esac
done
# gtest_discover_tests keeps only the first entry of a list-valued
# ENVIRONMENT property, so the sanitizer options come from here; the gcc
# build's tests run the clang build's programs too.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for b in $builds; do
  case "$b" in
  gcc) dir=build other=build-clang ;;
  clang) dir=build-clang other=build ;;
  esac
  # Only a build made just now: a stale one would differ for its own reasons.
  if [[ " $builds " == *" gcc "* && " $builds " == *" clang "* ]]; then
    export BLOCKFALL_OTHER_BUILD="$PWD/$other"
  else
    unset BLOCKFALL_OTHER_BUILD
  fi
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
done
