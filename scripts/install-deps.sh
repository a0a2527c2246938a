#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev libcrypto++-dev libpoco-dev
  libboost-program-options-dev libboost-filesystem-dev libboost-regex-dev
  libboost-date-time-dev libboost-dev libicu-dev libssl-dev
  libgtest-dev libgmock-dev
  python3 python3-dateutil openssl sqlite3 locales tzdata
  faketime
)
# With clang present the fuzz targets are built too; they need its sanitizer and fuzzer runtime.
if command -v clang++ >/dev/null 2>&1; then
  pkgs+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev")
fi
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
