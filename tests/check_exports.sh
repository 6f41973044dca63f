#!/usr/bin/env bash
# Compares the dynamic symbols that the shared object defines with the list
# of names it is meant to export.
set -euo pipefail
lib=$1 expected=$2
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
if ! diff -u <(sort -u "$expected") <(printf '%s\n' "$actual"); then
  echo "exported names differ (- expected, + actual)" >&2
  exit 1
fi
echo "$(printf '%s\n' "$actual" | wc -l) names exported"
