#!/usr/bin/env bash
# Builds the Debian packages (debian/) on Debian 12 into build/packages: libkytcommon1, libkytcommon-dev,
# spctool, python3-quilletspc and their -dbgsym packages.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
packages=(debhelper dh-python dpkg-dev fakeroot lintian)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# What the build needs is the Build-Depends of debian/control.
if ! dpkg-checkbuilddeps 2>/dev/null; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq --no-install-recommends ./
fi

# dpkg-buildpackage writes beside the source folder, so the build runs on a copy in a folder of its own:
# nothing lands beside the checkout, and no build folder of the checkout goes in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/quilletspc"
mkdir "$source"
tar --exclude-vcs --exclude=./build --exclude='./obj-*' --exclude=./tests/interop/node_modules -cf - . |
  tar -C "$source" -xf -
(cd "$source" && nice dpkg-buildpackage -us -uc -b -J"$(nproc)")

rm -rf build/packages
mkdir -p build/packages
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo build/packages/
ls -l build/packages
