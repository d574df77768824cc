#!/bin/sh
# Tests of the native install and packages, one case per run:
#   install_test.sh CASE
# CASE is install (the fixture: `cmake --install` into $INSTALLED), entries,
# double_click, dialog_entry or packages. The tests only ever read $INSTALLED;
# every desktop and store setting lives in a private folder of the case.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A private desktop: file types and entries from the installed tree only (and
# the system's base types), GNOME's way of finding a file's type (through
# shared-mime-info, as a file manager does), and the program's own store.
private_desktop() {
  work=$(mktemp -d "$TEST_TMP/case.XXXXXX")
  mkdir -p "$work/home" "$work/config" "$work/tmp" "$work/record"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
  export XDG_DATA_HOME="$INSTALLED/share" XDG_DATA_DIRS=/usr/share
  export XDG_CURRENT_DESKTOP=GNOME RECORD_DIR="$work/record"
  unset DISPLAY DBUS_SESSION_BUS_ADDRESS || true
}

# Waits up to a minute for a file that a process in the background writes:
# wait_for -e FILE (it exists) or wait_for -s FILE (it has content).
wait_for() {
  tries=0
  while ! test "$1" "$2"; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "nothing wrote $2"
    sleep 0.1
  done
}

case_install() {
  rm -rf "$INSTALLED" "$TEST_TMP"
  mkdir -p "$TEST_TMP"
  cmake --install "$BUILD_DIR" --prefix "$INSTALLED"
  cp "$BUILD_DIR/install_manifest.txt" "$INSTALLED.manifest"
}

case_entries() {
  launcher="$INSTALLED/share/applications/kovra_config.desktop"
  dialog="$INSTALLED/share/applications/kovra_config-dialog.desktop"
  desktop-file-validate "$launcher" "$dialog"
  # The launcher takes the file and stays out of the menus; the dialog's
  # entry is the one in the menus, and takes no file.
  grep -qx "Exec=\"$INSTALLED/bin/kovra_config\" %f" "$launcher" || fail "launcher's Exec"
  grep -qx 'MimeType=application/x-kovra;' "$launcher" || fail "launcher's MimeType"
  grep -qx 'NoDisplay=true' "$launcher" || fail "launcher is shown in the menus"
  grep -qx "Exec=\"$INSTALLED/bin/kovra_config\"" "$dialog" || fail "dialog's Exec"
  grep -qx 'StartupWMClass=Kovra_config' "$dialog" || fail "dialog's StartupWMClass"
  if grep -q '^NoDisplay=true' "$dialog"; then fail "dialog entry is hidden"; fi
}

# A file manager's double-click: the type from the file's name, the default
# application for the type, and GIO starting it; the client then receives
# the launch copy. The registration comes from the program's own first run.
case_double_click() {
  private_desktop
  client="$work/Axapta Client/Bin/ax32"
  mkdir -p "$(dirname "$client")"
  cp "$RECORDING_CLIENT" "$client"
  "$STORE_TOOL" set '\Axapta.AXCFile\shell\open\command' '' "\"$client\" \"%1\""
  "$INSTALLED/bin/kovra_config" /firstrun
  file="$work/Prod Test.kovra"
  printf 'Dir=%%programfiles%%\\Navision\\Axapta Client\r\n' >"$file"

  [ "$(xdg-mime query filetype "$file")" = application/x-kovra ] || fail "type of $file"
  [ "$(xdg-mime query default application/x-kovra)" = kovra_config.desktop ] ||
    fail "default application"
  gio open "$file"
  wait_for -e "$RECORD_DIR/done"
  [ "$(tr '\0' '\n' <"$RECORD_DIR/args")" = "$work/tmp/AxaptaStart.Prod Test.kovra" ] ||
    fail "client's arguments: $(tr '\0' ' ' <"$RECORD_DIR/args")"
  printf 'Dir=%s/Axapta Client/\r\n' "$work" | cmp -s - "$RECORD_DIR/copy" ||
    fail "launch copy: $(cat "$RECORD_DIR/copy")"
}

# The visible entry, started the way a menu starts it, opens the dialog from
# the installed tree (the program finds its toolkit module there). The X
# server picks a free display itself, so that parallel tests never collide.
case_dialog_entry() {
  private_desktop
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null' EXIT
  wait_for -s "$work/display"
  DISPLAY=":$(tr -d ' \n' <"$work/display")"
  export DISPLAY
  gio launch "$INSTALLED/share/applications/kovra_config-dialog.desktop"
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^KOVRA Konfiguration$') ||
    fail "no dialog window"
  # A taskbar matches the window to the entry by the class the entry names.
  class=$(sed -n 's/^StartupWMClass=//p' "$INSTALLED/share/applications/kovra_config-dialog.desktop")
  xprop -id "$window" WM_CLASS | grep -q ", \"$class\"\$" ||
    fail "dialog's window class: $(xprop -id "$window" WM_CLASS)"
  xdotool windowclose "$window"
}

# What the packages hold: the tarball everything that `cmake --install`
# installs, under /usr/local, and the Debian package the same under /usr;
# the desktop entries name the program where the package puts it, and no
# cache of this machine's desktop slipped in.
make_packages() {
  work=$(mktemp -d "$TEST_TMP/case.XXXXXX")
  # cpack first builds the whole tree (its preinstall step). The tests run on
  # a tree already built, and rebuilding it under tests that run its programs
  # would pull it from under them: with make's -n the step only prints.
  MAKEFLAGS=n cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    fail "cpack: $(cat "$work/cpack.log")"
}

case_packages() {
  make_packages
  tarball="$work/KOVRA_Config-$VERSION-Linux.tar.gz"
  deb=$(ls "$work"/kovra-config_"$VERSION"_*.deb)

  {
    sed "s|^$INSTALLED/|usr/local/|" "$INSTALLED.manifest" && echo
    echo usr/local/share/applications/kovra_config.desktop
    echo usr/local/share/applications/kovra_config-dialog.desktop
  } | grep . | sort >"$work/expected"
  tar -tzf "$tarball" | sed 's|^\./||' | grep -v '/$' | sort >"$work/tarball"
  diff "$work/expected" "$work/tarball" || fail "tarball's files"
  # Unpacked into / as root, it leaves the times and modes of /usr, /usr/local
  # and the shared folders below them as they are: it holds only its own.
  folders=$(tar -tzf "$tarball" | grep '/$' | tr '\n' ' ')
  [ "$folders" = "usr/local/lib/kovra/ usr/local/share/doc/kovra-config/ " ] ||
    fail "tarball's folders: $folders"
  # Unpacked over a root that has the shared folders, and removed again the
  # README's way: those folders keep their modes, the time of one that gets
  # no new entry stays, and nothing of the package is left.
  root="$work/root"
  mkdir -p "$root/usr/local/share/man/man1" "$root/usr/local/bin"
  chmod 0750 "$root/usr/local" "$root/usr/local/share"
  touch -d 2001-01-01 "$root/usr"
  before=$(stat -c '%n %a' "$root/usr/local" "$root/usr/local/share"; stat -c '%a %Y' "$root/usr")
  tar -xzf "$tarball" -C "$root"
  [ -x "$root/usr/local/bin/kovra_config" ] || fail "tarball unpacked without the program"
  after=$(stat -c '%n %a' "$root/usr/local" "$root/usr/local/share"; stat -c '%a %Y' "$root/usr")
  [ "$after" = "$before" ] || fail "unpacking changed the shared folders: $after"
  tar -tzf "$tarball" | grep -v '/$' | sed "s|^|$root/|" | xargs rm -f
  rmdir "$root/usr/local/lib/kovra" "$root/usr/local/share/doc/kovra-config"
  left=$(find "$root" -type f -o -type l)
  [ -z "$left" ] || fail "files left after the removal: $left"
  tar -xzOf "$tarball" usr/local/share/applications/kovra_config.desktop |
    grep -qx 'Exec="/usr/local/bin/kovra_config" %f' || fail "tarball's launcher"

  dpkg-deb -c "$deb" | grep -q ' \./usr/bin/kovra_config$' || fail "deb's program"
  dpkg-deb -c "$deb" | grep -q ' \./usr/lib/kovra/kovra_ui.so$' || fail "deb's ui module"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/kovra_config.desktop |
    grep -qx 'Exec="/usr/bin/kovra_config" %f' || fail "deb's launcher"
  dpkg-deb -f "$deb" Depends | grep -q libfltk || fail "deb's Depends: $(dpkg-deb -f "$deb" Depends)"
  if dpkg-deb -c "$deb" | grep -q 'mime\.cache\|mimeinfo\.cache'; then fail "deb holds caches"; fi
}

# Debian's package checker finds no error and no warning in the .deb, and the
# documents it looks for are the project's own.
case_lintian() {
  make_packages
  deb=$(ls "$work"/kovra-config_"$VERSION"_*.deb)
  lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
  cat "$work/lintian.log"
  # Hardened as Debian builds its packages: no pedantic tag says otherwise.
  lintian --pedantic "$deb" >"$work/lintian-pedantic.log" 2>&1 || true
  if grep 'hardening-' "$work/lintian-pedantic.log"; then fail "deb is not hardened"; fi
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kovra-config/copyright |
    grep -q '^License: Expat$' || fail "deb's copyright"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kovra-config/changelog.gz | gzip -dc |
    head -n 1 | grep -qx "kovra-config ($VERSION) unstable; urgency=medium" || fail "deb's changelog"
  if dpkg-deb -I "$deb" | grep -q 'postinst\|postrm\|preinst\|prerm'; then
    fail "deb has maintainer scripts: $(dpkg-deb -I "$deb")"
  fi
  # The manual page in both packages, and one that man reads without a warning.
  tar -tzf "$work/KOVRA_Config-$VERSION-Linux.tar.gz" | grep -qx 'usr/local/share/man/man1/kovra_config.1.gz' ||
    fail "tarball's manual page"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/kovra_config.1.gz >"$work/kovra_config.1.gz"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/kovra_config.1.gz" >"$work/man.txt" 2>"$work/man.log" ||
    fail "man: $(cat "$work/man.log")"
  [ ! -s "$work/man.log" ] || fail "man warns: $(cat "$work/man.log")"
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT 'EXIT STATUS' EXAMPLES; do
    grep -q "^$section" "$work/man.txt" || fail "manual page without $section"
  done
}

mkdir -p "$TEST_TMP"
"case_$1"
