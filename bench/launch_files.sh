# shellcheck shell=sh
# The configuration files of the launch benchmarks, sourced by
# compare_launches.sh and compare_wine_launches.sh.

# Writes to FILE a configuration as administrators write them, padded to
# exactly 1 KiB, CR LF line endings.
small_configuration() {
  printf '%s\r\n' \
    '-aos=PROD@aos01:2712' '-company=DAT' \
    '-bindir=%programfiles%\Navision\Axapta Client\Bin' \
    '-directory=%ProgramFiles%\Navision\Axapta Client' \
    '-log=%PROGRAMFILES%\NAVISION\AXAPTA CLIENT\Log\client.log' \
    '-startupmsg=Welcome' '-internet=http://intranet.example/axapta/' '-language=da' \
    '-hint=%programfiles%\Navision\Axapta Client\Share\Hints' '-dbcli=OCI' \
    '-dbserver=db01.example' '-database=AXPROD' \
    '-local=%programfiles%\Navision\Axapta Client\Appl\Standard' \
    '-windowcaption=Axapta Production' >"$1"
  pad=$((1024 - $(wc -c <"$1") - 2 - 9))
  printf -- '-comment=%*s\r\n' "$pad" '' | tr ' ' x >>"$1"
}

# Doubles FROM into TO, TIMES times.
double() {
  cp "$1" "$2.part"
  i=0
  while [ "$i" -lt "$3" ]; do
    cat "$2.part" "$2.part" >"$2.next" && mv "$2.next" "$2.part"
    i=$((i + 1))
  done
  mv "$2.part" "$2"
}
