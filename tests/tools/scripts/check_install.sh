#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds the consumer
# against it twice: as a CMake package and through pkg-config.  Checks the
# soname links, the header, the tool and its manual page.
set -euo pipefail
build=$1 consumer=$2 cc=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
found=$(find "$prefix" -name libkorvo_x86_64.so.2.2 | head -1)
[[ -n "$found" ]] || { echo "no libkorvo_x86_64.so.2.2 installed" >&2; find "$prefix" >&2; exit 1; }
libdir=$(dirname "${found#"$prefix"/}")
lib=$prefix/$libdir
[[ "$(readlink "$lib/libkorvo_x86_64.so.2")" == libkorvo_x86_64.so.2.2 ]] || { echo "bad soname link" >&2; exit 1; }
[[ "$(readlink "$lib/libkorvo_x86_64.so")" == libkorvo_x86_64.so.2 ]] || { echo "bad development link" >&2; exit 1; }
soname=$(objdump -p "$lib/libkorvo_x86_64.so.2.2" | awk '/SONAME/ {print $2}')
[[ "$soname" == libkorvo_x86_64.so.2 ]] || { echo "soname is $soname" >&2; exit 1; }
for f in include/korvo.h include/korvo/records.h bin/korvo-format share/man/man1/korvo-format.1 \
         "$libdir/pkgconfig/korvo.pc" "$libdir/cmake/korvo/korvoConfig.cmake" \
         "$libdir/cmake/korvo/korvoTargets.cmake" share/doc/korvo/calling-sequences.md; do
  [[ -e "$prefix/$f" ]] || { echo "missing $f" >&2; exit 1; }
done
# The installed tool finds the installed library by itself.
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/korvo-format" write '(I3,L2)' 7 T)
[[ "$out" == "  7 T" ]] || { echo "installed tool wrote '$out'" >&2; exit 1; }
expected="2026 T"
# 1: find_package(korvo) and the imported target.
cmake -S "$consumer" -B "$scratch/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
out=$("$scratch/cmake-build/consumer")
[[ "$out" == "$expected" ]] || { echo "CMake consumer wrote '$out'" >&2; exit 1; }
# 2: pkg-config.
flags=$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs korvo)
"$cc" -o "$scratch/pc-consumer" "$consumer/consumer.c" $flags
out=$(LD_LIBRARY_PATH="$lib" "$scratch/pc-consumer")
[[ "$out" == "$expected" ]] || { echo "pkg-config consumer wrote '$out'" >&2; exit 1; }
echo "installed tree and both consumers work"
