#!/usr/bin/env bash
# Runs the commands of the EXAMPLES section of the manual page (the lines
# that start with "$ ") with the built tool, in a scratch directory, and
# compares what each prints with the lines that follow it on the page.
set -euo pipefail
tool=$(realpath "$1") page=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The example block: from .SH EXAMPLES to the end of its .nf/.fi block, with
# the roff escape \e turned back into a backslash.
awk '/^\.SH EXAMPLES/ {on = 1; next} on && /^\.nf/ {inside = 1; next} inside && /^\.fi/ {exit} inside {print}' \
  "$page" | sed 's/\\e/\\/g' > "$scratch/examples"
[[ -s "$scratch/examples" ]] || { echo "no examples found in $page" >&2; exit 1; }
failures=0 count=0
run_example() {
  local command=$1 expected=$2
  count=$((count + 1))
  local actual
  actual=$(cd "$scratch/work" && bash -c "${command//korvo-format/$tool}" 2>&1) || true
  if [[ "$actual" != "$expected" ]]; then
    echo "example: $command" >&2
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
    failures=$((failures + 1))
  fi
}
mkdir "$scratch/work"
command="" expected="" have=0
while IFS= read -r line; do
  if [[ "$line" == '$ '* ]]; then
    ((have)) && run_example "$command" "$expected"
    command=${line#'$ '} expected="" have=1
  else
    expected+=${expected:+$'\n'}$line
  fi
done < "$scratch/examples"
((have)) && run_example "$command" "$expected"
echo "$count examples, $failures differ"
((failures == 0))
