#!/bin/sh
# Sets up, builds and runs every test of KOVRA Config.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh test
cmake --preset native
cmake --build --preset native -j "$(nproc)"
ctest --preset native -j "$(nproc)"
