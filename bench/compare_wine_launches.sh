#!/bin/sh
# Whole Windows launches under Wine, timed inside Wine by wine_launch_timer
# (from CreateProcessW to the launcher's exit), the two launchers taking turns:
#   floor   wine_launch_floor: reads the file, replaces the placeholder, writes
#           the copy into the temporary folder and starts the client; kernel32
#           only
#   kovra   KOVRA_Config.exe, the program
# on a 1 KiB and on a 64 MiB configuration, each
#   warm    with Wine's desktop already up (wine_desktop_window keeps a window
#           open), as in a user's session
#   cold    with no Wine process running: wineserver -k before every launch,
#           which is then timed by a timer started for it alone
# The client is wine_bench_client, which ends at once, registered for the
# program with its own /register. Then the program's peak memory on a 1 KiB
# and on a 1 GiB configuration. Prints the tables and the ratios.
#   sh bench/compare_wine_launches.sh [BUILD_DIR]     (default: build/native)
# SMALL_PAIRS and LARGE_PAIRS set how many runs each launcher gets (40, 5);
# HUGE_DOUBLINGS, how many times 64 MiB is doubled for the memory (4: 1 GiB).
# Everything, the Wine prefix included, lives in BUILD_DIR/bench/wine-launch-work
# and goes at the end (KEEP_WORK=1 keeps it, to look into), with the X server
# and the wineserver it started.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/native}" && pwd)
program=$build/windows/src/KOVRA_Config.exe
bins=$build/windows/bench/win32
for tool in "$program" "$build/bench/launch_timer" "$bins/wine_launch_timer.exe" \
  "$bins/wine_launch_floor.exe" "$bins/wine_bench_client.exe" "$bins/wine_desktop_window.exe"; do
  [ -f "$tool" ] || { echo "not built: $tool (cmake --build the build folder first)" >&2; exit 1; }
done
for tool in wine wineserver wineboot Xvfb; do
  command -v "$tool" >/dev/null || { echo "not found: $tool" >&2; exit 1; }
done
small_pairs=${SMALL_PAIRS:-40}
large_pairs=${LARGE_PAIRS:-5}
huge_doublings=${HUGE_DOUBLINGS:-4}
huge_mib=$((64 << huge_doublings))

work=$build/bench/wine-launch-work
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset LANGUAGE

# Every Wine and X command writes into a file, never into a pipe or this
# script's output: their background processes would hold it open.
# Ends every Wine process of the prefix, and waits until the wineserver is gone.
stop_wine() {
  [ -d "$WINEPREFIX" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}
cleanup() {
  stop_wine
  [ ! -s "$work/xvfb.pid" ] || kill "$(cat "$work/xvfb.pid")" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work"
trap cleanup EXIT
trap 'exit 1' INT TERM

# Waits up to $2 tenths of a second for the file $1 to have content or, with
# a third argument, to exist.
wait_for_file() {
  tries=0
  while [ ! -s "$1" ] && { [ $# -lt 3 ] || [ ! -e "$1" ]; }; do
    [ "$tries" -ge "$2" ] && return 1
    sleep 0.1
    tries=$((tries + 1))
  done
}
winpath() { printf 'Z:%s' "$1" | tr / "\\\\"; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  </dev/null >"$work/xvfb.log" 2>&1 &
echo $! >"$work/xvfb.pid"
wait_for_file "$work/display" 300 || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(tr -d ' \n' <"$work/display")"
export DISPLAY
echo "making the Wine prefix $WINEPREFIX"
wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }

client="$work/Navision/Axapta Client/Bin/ax32.exe"
mkdir -p "${client%/*}"
cp "$bins/wine_bench_client.exe" "$client"
wine "$program" /register "$(winpath "$client")" </dev/null >"$work/register.log" 2>&1 ||
  { cat "$work/register.log" >&2; exit 1; }

. "$here/launch_files.sh"
small=$work/small.kovra
small_configuration "$small"
large=$work/large.kovra
double "$small" "$large" 16

# Runs wine_launch_timer with ARGS, its table into $work/table; says why it
# failed.
timer() {
  if ! wine "$bins/wine_launch_timer.exe" "$@" </dev/null >"$work/table" 2>"$work/timer.log"; then
    echo "wine_launch_timer failed:" >&2
    cat "$work/table" "$work/timer.log" >&2
    exit 1
  fi
  tr -d '\r' <"$work/table" >"$work/table.unix"
}

# Each launcher once on FILE, and what it wrote: the same copy, the
# placeholders replaced by the client's folder.
same_copies() {
  for temp in "$WINEPREFIX"/drive_c/users/*/Temp; do copy=$temp/AxaptaStart.${1##*/}; done
  timer 1 floor "$bins/wine_launch_floor.exe" "$(winpath "$client")" "$(winpath "$1")"
  mv "$copy" "$work/floor.copy"
  timer 1 kovra "$program" "$(winpath "$1")"
  if ! grep -qF "$(winpath "$work/Navision/Axapta Client/")\\Bin" "$copy" ||
    ! cmp -s "$copy" "$work/floor.copy"; then
    echo "the launchers' copies of $1 differ, or the placeholders stayed: $copy" >&2
    exit 1
  fi
  rm -f "$copy" "$work/floor.copy"
}
same_copies "$small"
# The floor's first placeholder across the end of its first 1 MiB piece.
straddling=$work/straddling.kovra
printf -- '-comment=%*s\r\n' $((1048576 - 50 - 11)) '' | tr ' ' x >"$straddling"
cat "$small" >>"$straddling"
same_copies "$straddling"
rm -f "$straddling"
stop_wine


# Opens the window that keeps Wine's desktop up, and waits until it is there.
start_desktop() {
  ready=$work/desktop.ready
  rm -f "$ready"
  wine "$bins/wine_desktop_window.exe" "$(winpath "$ready")" </dev/null >"$work/desktop.log" 2>&1 &
  wait_for_file "$ready" 600 exists || { echo "the desktop window did not open" >&2; exit 1; }
}

# Desktop up: one timer run, the launchers taking turns, PAIRS times.
warm() {
  start_desktop
  timer "$2" floor "$bins/wine_launch_floor.exe" "$(winpath "$client")" "$(winpath "$1")" \; \
    kovra "$program" "$(winpath "$1")"
  cat "$work/table.unix"
  stop_wine
}

# No Wine process: each launch alone in a Wine just started, its time
# collected; then the same table from the collected times.
cold() {
  : >"$work/times"
  pair=0
  while [ "$pair" -lt "$2" ]; do
    stop_wine
    timer --cold 1 floor "$bins/wine_launch_floor.exe" "$(winpath "$client")" "$(winpath "$1")"
    awk '$1 == "floor" { print "floor", $2 }' "$work/table.unix" >>"$work/times"
    stop_wine
    timer --cold 1 kovra "$program" "$(winpath "$1")"
    awk '$1 == "kovra" { print "kovra", $2 }' "$work/table.unix" >>"$work/times"
    pair=$((pair + 1))
  done
  stop_wine
  printf '%-12s %10s %10s %10s %8s\n' command median_ms p10_ms p90_ms ratio
  for name in floor kovra; do
    awk -v name="$name" '$1 == name { print $2 }' "$work/times" | sort -n |
      awk -v name="$name" '{ t[NR - 1] = $1 } END {
        printf "%-12s %10.3f %10.3f %10.3f\n", name, t[int(NR / 2)], t[int(NR / 10)],
          t[int(NR * 9 / 10)] }'
  done | awk 'NR == 1 { base = $2 } { printf "%s %8.2f\n", $0, $2 / base }'
}

echo
echo "== 1 KiB configuration, desktop up, $small_pairs runs each (milliseconds; ratio: the median against the floor's)"
warm "$small" "$small_pairs"
echo
echo "== 1 KiB configuration, no Wine process running, $small_pairs runs each"
cold "$small" "$small_pairs"
echo
echo "== 64 MiB configuration, desktop up, $large_pairs runs each"
warm "$large" "$large_pairs"
echo
echo "== 64 MiB configuration, no Wine process running, $large_pairs runs each"
cold "$large" "$large_pairs"

# The peak memory of whole wine processes, which run the program in the
# process that wine itself is: taken by the native launch_timer, from Linux.
huge=$work/huge.kovra
double "$large" "$huge" "$huge_doublings"
rm -f "$large"
echo
echo "== peak memory of the program's launch, desktop up, $large_pairs runs each (KiB)"
start_desktop
if ! "$build/bench/launch_timer" "$large_pairs" small wine "$program" "$(winpath "$small")" \; \
  huge wine "$program" "$(winpath "$huge")" </dev/null >"$work/table.unix" 2>"$work/timer.log"; then
  cat "$work/timer.log" >&2
  exit 1
fi
stop_wine
cat "$work/table.unix"
a=$(awk '$1 == "small" { print $5 }' "$work/table.unix")
b=$(awk '$1 == "huge" { print $5 }' "$work/table.unix")
echo "$huge_mib MiB launch - 1 KiB launch = $((b - a)) KiB"
