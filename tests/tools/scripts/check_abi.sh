#!/usr/bin/env bash
# Compares the shared object with the committed abidw dump.  A removed or
# changed exported function, variable or record fails (in a build without
# debug information only the symbols are compared); names added since the
# dump was taken are compatible and only listed.  Skips (77) when abidiff is
# not installed.
set -uo pipefail
dump=$1 lib=$2 headers=$3
command -v abidiff >/dev/null || { echo "abidiff not installed: skipped"; exit 77; }
report=$(abidiff --headers-dir2 "$headers" "$dump" "$lib" 2>&1)
rc=$?
if (( rc & 3 )); then
  echo "abidiff could not compare (status $rc):" >&2
  echo "$report" >&2
  exit 1
fi
if (( rc & 8 )); then
  echo "incompatible change of the exported interface against $dump:" >&2
  echo "$report" >&2
  echo "if it is intended, run scripts/update-abi and commit the dump" >&2
  exit 1
fi
if (( rc & 4 )); then
  echo "compatible additions since the dump (scripts/update-abi records them):"
  echo "$report"
fi
echo "exported interface matches $dump"
