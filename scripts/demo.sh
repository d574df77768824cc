#!/bin/sh
# The main job, in a private sandbox (never the user's own store): builds the
# program, registers a demo client with "/firstrun" from a served-product
# registration seeded in the sandbox's store, opens the bundled example
# configuration as a double-click would, and shows what the client received.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh build
# A build of its own without the tests, which need packages the demo does not.
cmake -S . -B build/demo-build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_BUILD_TESTS=OFF >/dev/null
cmake --build build/demo-build -j "$(nproc)" --target kovra_config

sandbox="$PWD/build/demo"
rm -rf "$sandbox"
client_dir="$sandbox/Navision/Axapta Client/Bin"
mkdir -p "$client_dir" "$sandbox/config/kovra" "$sandbox/tmp"
cp examples/demo-client "$client_dir/ax32"
chmod 755 "$client_dir/ax32"

export XDG_CONFIG_HOME="$sandbox/config" TMPDIR="$sandbox/tmp" DEMO_LOG="$sandbox/client.log"
unset DISPLAY WAYLAND_DISPLAY
printf 'REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n@="\\"%s\\" \\"%%1\\""\n' \
  "$client_dir/ax32" > "$XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg"

program=build/demo-build/src/kovra_config
echo "== $program /firstrun"
"$program" /firstrun
echo "== the store it wrote ($XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg)"
cat "$XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg"
echo "== $program examples/Prod.kovra"
"$program" examples/Prod.kovra
# The program does not wait for the client; the demo does.
tries=0
while [ ! -s "$DEMO_LOG" ] && [ "$tries" -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
cat "$DEMO_LOG"
