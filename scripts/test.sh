#!/bin/sh
# Sets up, builds and runs every test of KOVRA Config, then the unit,
# end-to-end and fault tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset, in build/asan).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh test
jobs=$(nproc)
cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
