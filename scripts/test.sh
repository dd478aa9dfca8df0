#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: the gcc build
# (build/), then the clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-clang/), which also runs each fuzz target
# over its seeds and a few seconds of new inputs. Extra arguments go to both
# ctest runs (e.g. -R Level). TEST_BUILDS="gcc" or "clang" runs one of them.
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

for b in $builds; do
  case "$b" in
  gcc)
    bash scripts/build.sh
    ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
    ;;
  clang)
    bash scripts/build.sh clang
    # gtest_discover_tests keeps only the first entry of a list-valued
    # ENVIRONMENT property, so the sanitizer options come from here.
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir build-clang --output-on-failure -j "$(nproc)" "$@"
    ;;
  *)
    echo "test.sh: unknown build \"$b\" (gcc or clang)" >&2
    exit 2
    ;;
  esac
done
