#!/bin/sh
# Tests of the release files, one case per run:
#   release_test.sh CASE
# reproducible  two release builds (scripts/release.sh) of this tree, in
#               different folders, at different times, from files with other
#               times and under another umask, give the same bytes
# signed_build  a release build signed with a throw-away certificate; every
#               Windows file passes osslsigncode verify against its CA
# signed_wine   the signed setup installs under Wine (the Wine tests'
#               prefix), its uninstaller is signed too, the installed signed
#               program registers the client, and the uninstall takes it away
# SOURCE_DIR is the tree, WORK the case's folder, WINE_STATE the Wine
# fixture's folder; KOVRA_JOBS the jobs of each build.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The release files that two builds must give byte for byte, in a release
# folder. "if-built" marks one that the build may not make; "msi" one that
# may differ only where msi_same allows.
release_files() {
  cat <<LIST
required windows/src/KOVRA_Config.exe
required native/src/kovra_config
required native/packages/KOVRA_Config-$VERSION-setup.exe
required native/packages/kovra-config_${VERSION}_amd64.deb
required native/packages/KOVRA_Config-$VERSION-Linux.tar.gz
required,msi native/packages/KOVRA_Config-$VERSION.msi
LIST
}

# Two MSI files hold the same tables and streams, but for what wixl writes
# anew into every file's summary information whatever the source says: the
# package code (property 9, a random GUID) and the times of creation and of
# the last save (12 and 13).
msi_same() {
  for side in a b; do
    rm -rf "$WORK/msi-$side"
    mkdir -p "$WORK/msi-$side"
  done
  msidump -d "$WORK/msi-a" -t -s "$1" >/dev/null || fail "msidump $1"
  msidump -d "$WORK/msi-b" -t -s "$2" >/dev/null || fail "msidump $2"
  for side in a b; do
    # The stream's name starts with a control character.
    rm -f "$WORK/msi-$side/_Streams/"*SummaryInformation
    sed -i 's/^\(9\|12\|13\)\t.*/\1\t(differs)/' "$WORK/msi-$side/_SummaryInformation.idt"
  done
  diff -r "$WORK/msi-a" "$WORK/msi-b"
}

# Copies the tree's files (what git tracks or would track; the whole tree
# but its build folders without git) to $1.
copy_tree() {
  mkdir -p "$1"
  if git -C "$SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
      tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$1"
  else
    (cd "$SOURCE_DIR" && tar --exclude=./build --exclude='./build-*' -cf - .) | tar -xf - -C "$1"
  fi
}

# The time of the last commit, as a release takes it; a tree without git
# history takes a fixed one, the same for both builds.
export_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$SOURCE_DIR" log -1 --format=%ct 2>/dev/null) ||
      SOURCE_DATE_EPOCH=1766016000
  fi
  export SOURCE_DATE_EPOCH
}

case_reproducible() {
  rm -rf "$WORK"
  mkdir -p "$WORK"
  first="$WORK/first/kovra"
  second="$WORK/second/a/longer/path/to/the/tree"
  copy_tree "$first"
  copy_tree "$second"
  # The second tree as if checked out on another day, and built later,
  # under a umask that leaves folders group-writable.
  find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +
  export_epoch
  (cd "$first" && sh scripts/release.sh "$WORK/first/out") >"$WORK/first.log" 2>&1 ||
    fail "first build: $(tail -n 30 "$WORK/first.log")"
  (umask 002 && cd "$second" && sh scripts/release.sh "$WORK/second/out") \
    >"$WORK/second.log" 2>&1 || fail "second build: $(tail -n 30 "$WORK/second.log")"

  release_files >"$WORK/files"
  differ=""
  while read -r kind file; do
    a="$WORK/first/out/$file"
    b="$WORK/second/out/$file"
    if [ ! -e "$a" ] && [ ! -e "$b" ] && [ "${kind#if-built}" != "$kind" ]; then
      echo "skipped (not built): $file"
      continue
    fi
    [ -e "$a" ] || fail "first build made no $file"
    [ -e "$b" ] || fail "second build made no $file"
    if cmp -s "$a" "$b"; then
      echo "same: $file $(sha256sum "$a" | cut -c1-16)"
    elif [ "${kind%msi}" != "$kind" ] && msi_same "$a" "$b"; then
      echo "same but for the package code and the times: $file"
    else
      echo "DIFFERENT: $file"
      cmp -l "$a" "$b" | head -n 5
      differ="$differ $file"
    fi
  done <"$WORK/files"
  [ -z "$differ" ] || fail "the two builds differ:$differ"
  rm -rf "$WORK/first" "$WORK/second"
}

# A CA and a code-signing certificate under it, valid for two days, as a
# PKCS#12 file with a random password.
make_certificate() {
  dir=$1
  mkdir -p "$dir"
  (
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 \
      -subj "/CN=KOVRA Config test CA" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign"
    openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
      -subj "/CN=KOVRA Config test signer"
    printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
      "extendedKeyUsage=codeSigning" >signer.ext
    openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -set_serial 1 -days 2 \
      -extfile signer.ext -out signer.crt
    openssl rand -hex 16 >password
    KOVRA_SIGN_PASSWORD=$(cat password) openssl pkcs12 -export -in signer.crt -inkey signer.key \
      -certfile ca.crt -out signer.p12 -passout env:KOVRA_SIGN_PASSWORD
  ) >"$dir/openssl.log" 2>&1 || fail "openssl: $(cat "$dir/openssl.log")"
}

# osslsigncode verify against the throw-away CA only.
verify() {
  log="$WORK/verify.log"
  if ! osslsigncode verify -CAfile "$WORK/cert/ca.crt" -in "$1" >"$log" 2>&1 ||
    ! grep -q '^Signature verification: ok' "$log"; then
    cat "$log" >&2
    fail "not signed by the test certificate: $1"
  fi
  grep -q 'Subject: /CN=KOVRA Config test signer' "$log" || fail "another signer on $1"
  echo "signed: $(basename "$1")"
}

case_signed_build() {
  rm -rf "$WORK"
  make_certificate "$WORK/cert"
  # An unsigned file fails the check: the check can tell.
  if osslsigncode verify -CAfile "$WORK/cert/ca.crt" -in "$UNSIGNED_EXE" >/dev/null 2>&1; then
    fail "an unsigned program passes the check"
  fi
  # The build finds osslsigncode on the PATH: this one notes its arguments.
  mkdir -p "$WORK/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' \
    "$WORK/osslsigncode.args" "$(command -v osslsigncode)" >"$WORK/bin/osslsigncode"
  chmod +x "$WORK/bin/osslsigncode"
  PATH="$WORK/bin:$PATH" KOVRA_SIGN_PKCS12="$WORK/cert/signer.p12" \
    KOVRA_SIGN_PASSWORD=$(cat "$WORK/cert/password") \
    sh "$SOURCE_DIR/scripts/release.sh" "$WORK/out" windows >"$WORK/build.log" 2>&1 ||
    fail "signed build: $(tail -n 30 "$WORK/build.log")"
  # The program, the uninstaller and the setup; the password never on a
  # command line, nor in a file of the build.
  [ "$(grep -c '^sign ' "$WORK/osslsigncode.args")" -ge 3 ] ||
    fail "osslsigncode signed less than three files: $(cat "$WORK/osslsigncode.args")"
  if grep -qF -f "$WORK/cert/password" "$WORK/osslsigncode.args"; then
    fail "the password was on osslsigncode's command line"
  fi
  if grep -rlF -f "$WORK/cert/password" "$WORK/out"; then
    fail "the password was written into the build"
  fi
  grep -q 'Signing the Windows files' "$WORK/build.log" || fail "the build did not say it signs"
  verify "$WORK/out/windows/src/KOVRA_Config.exe"
  found=""
  for file in "$WORK"/out/native/packages/*.exe "$WORK"/out/native/packages/*.msi; do
    [ -e "$file" ] || continue
    verify "$file"
    # An MSI's signature covers its metadata too: the extended signature.
    case $file in
    *.msi)
      grep -q '^Current MsiDigitalSignatureEx' "$WORK/verify.log" ||
        fail "no extended signature on $file"
      ;;
    esac
    found=yes
  done
  [ -n "$found" ] || fail "no Windows package was made"
}

# Wine with the fixture's prefix and display, its output into a file.
wine_run() {
  WINEPREFIX="$WINE_STATE/prefix" WINEARCH=win32 WINEDEBUG=-all LC_ALL=C.UTF-8 \
    WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d" \
    DISPLAY=":$(tr -d ' \n' <"$WINE_STATE/display")" HOME="$WORK/home" \
    timeout 120 wine "$@" </dev/null >"$WORK/wine.out" 2>&1
}

query() {
  wine_run reg query "$1" /v "$2" || true
  tr -d '\r' <"$WORK/wine.out"
}

case_signed_wine() {
  setup=$(ls "$WORK"/out/native/packages/KOVRA_Config-*-setup.exe)
  drive_c="$WINE_STATE/prefix/drive_c"
  installed="$drive_c/Program Files/KOVRA Config"
  uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOVRA Config'
  command_key='HKCR\Axapta.Dravelo.AXCFile\shell\open\command'
  served_key='HKCR\Axapta.AXCFile\shell\open\command'
  client='C:\Navision\Axapta Client\Bin\ax32.exe'
  mkdir -p "$WORK/home"
  # A registration of ours left by another test would be kept by the first
  # run: start from none.
  wine_run reg delete 'HKCR\Axapta.Dravelo.AXCFile' /f || true
  wine_run reg add "$served_key" /ve /d "\"$client\" \"%1\"" /f || fail "seeding the client"
  # The first run registers only a client that is there.
  mkdir -p "$drive_c/Navision/Axapta Client/Bin"
  printf 'MZ' >"$drive_c/Navision/Axapta Client/Bin/ax32.exe"

  wine_run "$setup" /S || fail "the signed setup: $(cat "$WORK/wine.out")"
  verify "$installed/KOVRA_Config.exe"
  verify "$installed/uninstall.exe"
  [ -f "$installed/LICENSE.txt" ] || fail "no LICENSE.txt installed"
  query "$command_key" ax32.exe | grep -qF "$client" || fail "the setup's first run registered nothing"

  # The signed program itself, run again after its registration is gone.
  wine_run reg delete 'HKCR\Axapta.Dravelo.AXCFile' /f || fail "removing the registration"
  wine_run "$installed/KOVRA_Config.exe" /firstrun || fail "the signed program failed"
  query "$command_key" ax32.exe | grep -qF "$client" || fail "the signed program registered nothing"

  # The uninstaller copies itself away and returns; the copy removes its
  # entry last.
  wine_run "$installed/uninstall.exe" /S || fail "the signed uninstaller"
  tries=0
  while query "$uninstall_key" DisplayName | grep -q 'KOVRA Config'; do
    tries=$((tries + 1))
    [ "$tries" -le 60 ] || fail "the uninstall did not end"
    sleep 0.5
  done
  [ ! -e "$installed/KOVRA_Config.exe" ] || fail "the uninstall left the program"
  wine_run reg delete 'HKCR\Axapta.AXCFile' /f || true
}

"case_$1"
