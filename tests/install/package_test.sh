#!/bin/sh
# cpack -G DEB builds a package that depends on the terminfo library, holds
# the program, its manual page and the README under /usr, and whose program
# runs. Arguments: the build directory and the version.
set -eu
build="$1"
version="$2"
work="$build/tests/package-scratch"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb="$work/askwrite_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $deb:"; ls "$work"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
# The terminal backend uses only ncurses' terminfo layer, so libtinfo6 is
# the one ncurses library the program links.
for lib in libtinfo6; do
  echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/askwrite ./usr/share/man/man1/askwrite.1 ./usr/share/doc/askwrite/README.md; do
  echo "$files" | grep -qx "$f" || { echo "the package lacks $f:"; echo "$files"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
got=$("$work/root/usr/bin/askwrite" --version)
[ "$got" = "askwrite $version" ] || { echo "the packaged askwrite --version gave '$got'"; exit 1; }
