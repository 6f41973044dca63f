#!/usr/bin/env bash
# Builds the Debian package of the build tree, unpacks it into a scratch
# root with dpkg -x and checks its files, its control fields and that the
# unpacked tool runs on the unpacked library.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/*.deb)
[[ $(dpkg-deb -f "$deb" Package) == korvo ]] || { echo "package name" >&2; exit 1; }
[[ $(dpkg-deb -f "$deb" Version) == 2.2* ]] || { echo "package version" >&2; exit 1; }
root=$scratch/root
dpkg -x "$deb" "$root"
lib=$(dirname "$(find "$root/usr" -name libkorvo_x86_64.so.2.2 | head -1)")
[[ -n "$lib" && "$lib" != . ]] || { echo "library missing from the package" >&2; exit 1; }
for f in libkorvo_x86_64.so.2 libkorvo_x86_64.so pkgconfig/korvo.pc cmake/korvo/korvoConfig.cmake; do
  [[ -e "$lib/$f" ]] || { echo "missing $lib/$f" >&2; exit 1; }
done
for f in usr/include/korvo.h usr/include/korvo/io.h usr/bin/korvo-format; do
  [[ -e "$root/$f" ]] || { echo "missing $f" >&2; exit 1; }
done
ls "$root"/usr/share/man/man1/korvo-format.1* >/dev/null || { echo "missing manual page" >&2; exit 1; }
out=$("$root/usr/bin/korvo-format" write '(2I3)' 1 2)
[[ "$out" == "  1  2" ]] || { echo "unpacked tool wrote '$out'" >&2; exit 1; }
echo "package $(basename "$deb") holds the tree"
