#!/bin/sh
# What an administrator would write instead of KOVRA Config: the placeholder
# replaced by sed (case-insensitive), lines ended with CR LF, then the client.
# The client is fixed at the top, as it would be in such a script.
#   sed_launcher.sh FILE     (AX32 overrides the client, for the benchmark)
client=${AX32:-/opt/axapta/Navision/Axapta Client/Bin/ax32}
dir=${client%/*/*}/
copy=${TMPDIR:-/tmp}/AxaptaStart.${1##*/}
sed -e 's/\r$//' -e "s|%programfiles%\\\\Navision\\\\Axapta Client|$dir|gI" -e 's/$/\r/' \
  "$1" >"$copy" || exit 1
exec "$client" "$copy"
