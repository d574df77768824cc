#!/bin/sh
# Builds the release files of this tree, and nothing else, in a folder of
# their own:
#   sh scripts/release.sh [FOLDER] [windows]
# FOLDER (default build/release) then holds
#   windows/src/KOVRA_Config.exe         the Windows program
#   native/src/kovra_config              the Linux program
#   native/packages/                     the Windows installer, the Windows
#                                        Installer package (.msi), the .deb
#                                        and the .tar.gz
# "windows" makes only the Windows files. Every build of one commit gives
# the same bytes; the time in the packages is the last commit's
# (SOURCE_DATE_EPOCH, when exported, wins). With KOVRA_SIGN_PKCS12 (a
# PKCS#12 file) and KOVRA_SIGN_PASSWORD in the environment the Windows files
# are signed. KOVRA_JOBS sets the build's parallel jobs.
set -eu
# Files and folders that the build makes go into the packages with their
# modes: the same modes whatever the caller's umask.
umask 022
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${KOVRA_JOBS:-$(nproc)}

sign=""
if [ -n "${KOVRA_SIGN_PKCS12-}" ]; then
  sign="-DKOVRA_SIGN_PKCS12=$KOVRA_SIGN_PKCS12"
fi

# Runs a step with its output in the log LOG; shows the log's end if it fails.
run() {
  log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "release: failed: $*" >&2
    exit 1
  fi
}

rm -f "$out/windows.log" "$out/native.log"
# shellcheck disable=SC2086
run "$out/windows.log" cmake -S "$source_dir" -B "$out/windows" \
  --toolchain "$source_dir/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DKOVRA_BUILD_TESTS=OFF $sign
grep -h 'Unsigned build\|Signing the' "$out/windows.log" || true
run "$out/windows.log" cmake --build "$out/windows" -j "$jobs"

# shellcheck disable=SC2086
run "$out/native.log" cmake -S "$source_dir" -B "$out/native" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_BUILD_TESTS=OFF -DKOVRA_SIGN_QUIET=ON \
  -DKOVRA_WINDOWS_EXE="$out/windows/src/KOVRA_Config.exe" $sign
if [ "${2-}" = windows ]; then
  run "$out/native.log" cmake --build "$out/native" -j "$jobs" --target windows_packages
else
  run "$out/native.log" cmake --build "$out/native" -j "$jobs"
  run "$out/native.log" cmake --build "$out/native" --target package
fi
