#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The PostgreSQL store tests run against a throwaway cluster, unless the
# caller already points BLOCKFALL_TEST_PG_URL at one.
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

ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
