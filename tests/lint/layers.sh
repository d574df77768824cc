#!/bin/sh
# The folders of src/ include only the folders below them, so that the code
# without the system's services stays free of them and a lower layer never
# depends on the ones that use it:
#   base < platform < association < launch, ui < app
# Within platform, the store's text form (posix/regfile) is pure too: it
# includes only base and itself.
# Usage: layers.sh <source folder>; prints each include that breaks the order.
src="$1/src"
status=0
check() {
  folder=$1
  allowed=$2
  for file in $(find "$src/$folder" -name '*.h' -o -name '*.cpp' -o -name '*.c'); do
    grep -Hn '^#include "' "$file" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*#include "\([^"]*\)".*/\1/')
      ok=no
      for prefix in $allowed; do
        case "$target" in "$prefix"/*) ok=yes ;; esac
      done
      # A folder's own files and the build's generated headers.
      case "$target" in */*) ;; *) ok=yes ;; esac
      if [ "$ok" = no ]; then
        echo "${line#$src/}: $folder may include only: $allowed"
      fi
    done
  done
}
report=$(
  check base "base"
  check platform "base platform"
  check platform/posix/regfile "base platform/posix/regfile"
  check association "base platform association"
  check launch "base platform association launch"
  check ui "base platform association ui"
  check app "base platform association launch ui app"
)
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  status=1
fi
exit $status
