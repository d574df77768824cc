#!/bin/sh
# The manual page keeps every name, path, switch and caption whole at any
# width, so that a reader can copy them from the page:
#   manpage_test.sh PAGE
# Each word below is counted in the page as man renders it at widths from 40
# to 130 columns, with the lines joined; a word that a hyphen breaks at some
# width is found fewer times there than in a page too wide to break it.
set -eu

page=$1

# One a line; the $ in them is text, not an expansion.
# shellcheck disable=SC2016
words='%programfiles%\Navision\Axapta
Axapta Client
AxaptaStart.name
tmp/AxaptaStart.name
kovra_config
/firstrun
/autoregister
/register
/unregister
/status
--help
--version
./--help
Gennemse...
Gem konfiguration
KOVRA Konfiguration
KOVRA Config
$XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg
HKEY_CLASSES_ROOT.reg.lock
REGEDIT4
$TMPDIR
$XDG_RUNTIME_DIR
XDG_CONFIG_HOME
XDG_RUNTIME_DIR
/tmp/kovra-uid
lib/kovra/kovra_ui.so
../lib/kovra/
$HOME/.config
share/doc/kovra-config
/usr/share/doc/kovra-config/copyright
"Cannot find program"
"Version 5.00"
xdg-mime(1)'

# The page's text at width $1 on one line: a break at a space becomes one
# space, and a break after a hyphen leaves "- " in the word.
render() {
  LC_ALL=C MANWIDTH=$1 man -l "$page" 2>/dev/null | tr -s ' \n' '  '
}

# How often each word occurs in the text on standard input, one count a line.
counts() {
  WORDS=$words awk '{ text = text $0 }
    END {
      n = split(ENVIRON["WORDS"], word, "\n")
      for (w = 1; w <= n; w++) {
        c = 0; s = text
        while ((i = index(s, word[w])) > 0) { c++; s = substr(s, i + length(word[w])) }
        print c
      }
    }'
}

failures=0
expected=$(render 400 | counts)
for width in $(seq 40 130); do
  got=$(render "$width" | counts)
  # Each line: the word, its count in the wide page, its count at this width.
  report=$(printf '%s\n' "$words" | paste -d '\t' - /dev/fd/3 /dev/fd/4 3<<E 4<<G
$expected
E
$got
G
)
  bad=$(printf '%s\n' "$report" | awk -F '\t' '$2 == 0 || $2 != $3')
  if [ -n "$bad" ]; then
    printf '%s\n' "$bad" | awk -F '\t' -v width="$width" \
      '{ printf "FAIL: width %s: \"%s\" whole %s times, not %s\n", width, $1, $3, $2 }' >&2
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "every word whole at widths 40 to 130"
