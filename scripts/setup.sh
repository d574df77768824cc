#!/bin/sh
# Installs the Debian packages that KOVRA Config needs, when they are missing.
#   scripts/setup.sh build    what building the native program needs
#   scripts/setup.sh package  that, and what the four packages need (the
#                             mingw-w64 toolchain, NSIS, wixl and msitools)
#   scripts/setup.sh test     that, and what every test needs (GoogleTest,
#                             Xvfb, Wine, clang, cppcheck, clang-format,
#                             lintian, appstream, osslsigncode and openssl)
# As root it runs apt-get; otherwise it prints the line to run.
set -eu

build="build-essential cmake libfltk1.3-dev"
package="$build dpkg-dev g++-mingw-w64-i686 nsis wixl msitools"
test="$package libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick \
wine wine32:i386 clang libclang-rt-14-dev clang-format \
desktop-file-utils xdg-utils shared-mime-info libglib2.0-bin file cppcheck \
lintian appstream osslsigncode openssl locales"

case "${1:-test}" in
  build) wanted=$build ;;
  package) wanted=$package ;;
  test) wanted=$test ;;
  *) echo "usage: $0 [build|package|test]" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

needs_i386=""
case "$missing" in *:i386*) needs_i386=yes ;; esac

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  [ -n "$needs_i386" ] && echo "  sudo dpkg --add-architecture i386" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing" >&2
  exit 1
fi

if [ -n "$needs_i386" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
