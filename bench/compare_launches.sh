#!/bin/sh
# Whole launches timed as processes, side by side in one run of launch_timer:
#   floor   launch_floor: copies the file unchanged and starts the client
#   kovra   kovra_config, the program
#   sed     sed_launcher.sh: sed's case-insensitive substitution, CR LF, exec
# on a 1 KiB configuration and on a 64 MiB one; the program on 64 MiB of
# UTF-16 against 64 MiB of single-byte text; then the program's peak memory
# for a 1 KiB file and a 1 GiB one, single-byte and UTF-16; then the launch of
# the 1 KiB file against a store of 160,000 keys (when store_benchmark, which writes it, is built),
# beside store_floor, which reads that store whole and searches it for the client.
# Prints the medians and the ratios.
#   sh bench/compare_launches.sh [BUILD_DIR]     (default: build/native)
# SMALL_RUNS and LARGE_RUNS set how many runs each command gets (300, 5).
# The files live in BUILD_DIR/bench/launch-work and are deleted at the end.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/native}" && pwd)
program=$build/src/kovra_config
timer=$build/bench/launch_timer
floor=$build/bench/launch_floor
for tool in "$program" "$timer" "$floor" "$build/bench/bench_client" "$build/bench/store_floor"; do
  [ -x "$tool" ] || { echo "not built: $tool (cmake --build the build folder first)" >&2; exit 1; }
done

work=$build/bench/launch-work
rm -rf "$work"
trap 'rm -rf "$work"' EXIT INT TERM
client="$work/Navision/Axapta Client/Bin/ax32"
mkdir -p "${client%/*}" "$work/config/kovra" "$work/tmp"
cp "$build/bench/bench_client" "$client"

# The program's own store, private to this run: the client registered.
printf 'REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"ax32.exe"="%s"\n' \
  "$client" >"$work/config/kovra/HKEY_CLASSES_ROOT.reg"
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" AX32="$client"
unset DISPLAY

. "$here/launch_files.sh"
small=$work/small.kovra
small_configuration "$small"

# Runs the three launchers on FILE, RUNS times each, taking turns.
three() {
  "$timer" "$2" \
    floor "$floor" "$client" "$1" \; \
    kovra "$program" "$1" \; \
    sed sh "$here/sed_launcher.sh" "$1"
}

# The median of NAME in a launch_timer table.
median() { awk -v name="$1" '$1 == name { print $2 }'; }
peak() { awk -v name="$1" '$1 == name { print $5 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== 1 KiB configuration, ${SMALL_RUNS:-300} runs each (milliseconds)"
table=$(three "$small" "${SMALL_RUNS:-300}")
echo "$table"
f=$(echo "$table" | median floor)
k=$(echo "$table" | median kovra)
s=$(echo "$table" | median sed)
echo "kovra / floor = $(ratio "$k" "$f")    sed / kovra = $(ratio "$s" "$k")"

large=$work/large.kovra
double "$small" "$large" 16
echo
echo "== 64 MiB configuration, ${LARGE_RUNS:-5} runs each (milliseconds)"
table=$(three "$large" "${LARGE_RUNS:-5}")
echo "$table"
f=$(echo "$table" | median floor)
k=$(echo "$table" | median kovra)
s=$(echo "$table" | median sed)
mbps() { awk -v ms="$1" 'BEGIN { printf "%.0f MB/s", 64 * 1048576 / (ms / 1000) / 1e6 }'; }
echo "kovra / floor = $(ratio "$k" "$f")    sed / kovra = $(ratio "$s" "$k")"
echo "whole launch: floor $(mbps "$f"), kovra $(mbps "$k"), sed $(mbps "$s")"

# The same configuration saved as UTF-16 LE, as PowerShell and Notepad save
# it: its mark, then 64 MiB of units.
body16=$work/body16
iconv -f ASCII -t UTF-16LE "$small" >"$body16"
double "$body16" "$body16.large" 15
large16=$work/large16.kovra
{ printf '\377\376'; cat "$body16.large"; } >"$large16"
rm -f "$body16" "$body16.large"
echo
echo "== 64 MiB UTF-16 configuration against 64 MiB of single-byte text, ${LARGE_RUNS:-5} runs each"
table=$("$timer" "${LARGE_RUNS:-5}" bytes "$program" "$large" \; utf16 "$program" "$large16")
echo "$table"
b=$(echo "$table" | median bytes)
u=$(echo "$table" | median utf16)
echo "single-byte $(mbps "$b"), UTF-16 $(mbps "$u"): UTF-16 / single-byte speed per byte = $(ratio "$b" "$u")"

huge=$work/huge.kovra
huge16=$work/huge16.kovra
double "$large" "$huge" 4
double "$large16" "$huge16" 4
rm -f "$large" "$large16" "$work"/tmp/*
echo
echo "== peak memory of the program's launch (KiB)"
table=$("$timer" "${LARGE_RUNS:-5}" small "$program" "$small" \; huge "$program" "$huge" \; \
  huge16 "$program" "$huge16")
echo "$table"
a=$(echo "$table" | peak small)
b=$(echo "$table" | peak huge)
c=$(echo "$table" | peak huge16)
echo "1 GiB launch - 1 KiB launch = $((b - a)) KiB"
echo "1 GiB UTF-16 launch - 1 KiB launch = $((c - a)) KiB"
rm -f "$huge16"

stores=$build/bench/store_benchmark
[ -x "$stores" ] || exit 0
mkdir -p "$work/big/kovra"
"$stores" --write-store "$work/big/kovra/HKEY_CLASSES_ROOT.reg" "$client"
echo
echo "== 1 KiB configuration, the client in a store of 160,000 keys ($(($(wc -c <"$work/big/kovra/HKEY_CLASSES_ROOT.reg") / 1000000)) MB), ${LARGE_RUNS:-5} runs each"
table=$("$timer" "${LARGE_RUNS:-5}" small-store env XDG_CONFIG_HOME="$work/config" "$program" "$small" \; \
  large-store env XDG_CONFIG_HOME="$work/big" "$program" "$small" \; \
  store-floor env XDG_CONFIG_HOME="$work/big" "$build/bench/store_floor" "$small")
echo "$table"
l=$(echo "$table" | median large-store)
f=$(echo "$table" | median store-floor)
echo "large store / store floor = $(ratio "$l" "$f")"
