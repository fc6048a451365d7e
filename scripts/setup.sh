#!/usr/bin/env bash
# Installs what the build needs: a 32-bit x86 toolchain and the i386 development packages.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

need_pkgs=(
  g++-multilib cmake make pkg-config
  libsqlite3-dev:i386 zlib1g-dev:i386 libminizip-dev:i386 libfreetype-dev:i386
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libcairo2-dev:i386 fonts-liberation2 fonts-dejavu-core libpng-dev:i386
  clang libclang-rt-dev
)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
