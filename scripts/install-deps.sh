#!/usr/bin/env bash
# Installs the Debian 12 packages the game, the best-time server, the tools and
# the tests need. Installs only what is missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  clang clang-format llvm libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libpng-dev fonts-dejavu-core
  libfontconfig-dev fonts-unifont
  libbox2d-dev libopenal-dev libsndfile1-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libtweeny-dev
  libboost-dev libboost-locale-dev libboost-program-options-dev gettext libgettextpo-dev libsqlite3-dev libpq-dev
  postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick wrk nginx-light perl time
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
