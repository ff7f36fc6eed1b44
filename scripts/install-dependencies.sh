#!/usr/bin/env bash
# Installs what building, testing and running the project needs on Debian 12; a no-op when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  dpkg-dev
  libboost-system-dev libmsgsl-dev libxml2-dev libfmt-dev libcli11-dev nlohmann-json3-dev libcairo2-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev strace
  pybind11-dev python3-dev python3-numpy
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The independent SPC reader that the interoperability tests compare against.
if [ -f tests/interop/package-lock.json ] && [ ! -d tests/interop/node_modules ]; then
  npm ci --prefix tests/interop --no-audit --no-fund --loglevel=error
fi
