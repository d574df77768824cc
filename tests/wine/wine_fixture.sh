#!/bin/sh
# The Wine tests' surroundings, for the whole test run:
#   wine_fixture.sh setup STATE    a fresh Wine prefix in STATE/prefix, an X
#                                  server (its display number in STATE/display)
#                                  and a wineserver kept up until cleanup
#   wine_fixture.sh cleanup STATE  stops both
# Every program started here writes into files in STATE, never into this
# script's output: wine's and Xvfb's background processes would hold a pipe
# open, and whoever reads it would wait for ever. The log is printed at the
# end instead.
set -u
action=$1
state=$2
export WINEPREFIX="$state/prefix" WINEARCH=win32 WINEDEBUG=-all
# Unix file names in UTF-8 whatever the caller's locale (the tests run wine
# the same way), and the ANSI code page 1252.
export LC_ALL=C.UTF-8
unset LANGUAGE
# No prompts to install Wine's .NET and HTML engines into the new prefix, and
# no menu entries written into the real home.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

stop() {
  [ -d "$WINEPREFIX" ] && wineserver -k </dev/null >/dev/null 2>&1
  if [ -s "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/xvfb.pid"
  fi
  return 0
}

# Waits up to $2 tenths of a second for the file $1 to have content.
wait_for_file() {
  tries=0
  while [ ! -s "$1" ]; do
    [ "$tries" -ge "$2" ] && return 1
    sleep 0.1
    tries=$((tries + 1))
  done
}

setup() {
  stop
  rm -rf "$state"
  mkdir -p "$state"
  # Xvfb picks a free display and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" \
    </dev/null >"$state/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  wait_for_file "$state/display" 300 || { echo "Xvfb did not start"; return 1; }
  DISPLAY=":$(tr -d ' \n' <"$state/display")"
  export DISPLAY
  # Kept up between the tests' wine commands; should the cleanup never come
  # (a killed run), it still goes ten minutes after the last of them.
  wineserver -p600 </dev/null >"$state/wineserver.log" 2>&1
  wineboot -i </dev/null >"$state/wineboot.log" 2>&1 || { echo "wineboot failed"; return 1; }
  # There is no window manager on the X server: Wine draws the windows'
  # frames and title bars itself, as Windows would, so that the screenshots
  # show them. This also makes the first round trip through the new prefix,
  # which ends once wineboot's last registry writes are done.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >"$state/ready.log" 2>&1 || { echo "the new prefix does not answer"; return 1; }
  echo "Wine prefix $WINEPREFIX ready on display $DISPLAY"
}

case "$action" in
  setup)
    mkdir -p "$(dirname "$state")"
    log="$state.setup.log"
    setup >"$log" 2>&1
    rc=$?
    cat "$log"
    [ "$rc" -eq 0 ] || stop
    exit "$rc"
    ;;
  cleanup)
    stop
    echo "Wine stopped"
    ;;
  *)
    echo "usage: $0 setup|cleanup STATE" >&2
    exit 2
    ;;
esac
