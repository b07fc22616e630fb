#!/bin/sh
# cpack -G DEB builds, from a Release build of its own, a package that
# depends on the terminfo library, holds the program, its compressed manual
# page, the README, the copyright, the changelog and the bash completion
# under /usr, whose program is hardened and runs, and on which lintian
# reports no error and no warning. Installed into a scratch root, its
# program's first Save in an empty folder, with no ASKWRITE_* variable and a
# home of its own, writes both files on the default drive C: (the
# end-to-end first-save suite, run on the packaged program).
# Arguments: the source directory, the build directory, the version and
# the first-save suite.
set -eu
source="$1"
build="$2"
version="$3"
first_save="$4"
# Kept between runs, so a later run builds only what changed.
release="$build/package-release"
work="$build/tests/package-scratch"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
run() {  # the command, its output shown only when it fails
  if ! "$@" >"$work/log" 2>&1; then
    echo "failed: $*"
    cat "$work/log"
    exit 1
  fi
}
run cmake -S "$source" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DASKWRITE_TESTS=OFF
run cmake --build "$release"
run cpack -G DEB --config "$release/CPackConfig.cmake" -B "$work"
deb="$work/askwrite_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $deb:"; ls "$work"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
# The terminal backend uses only ncurses' terminfo layer, so libtinfo6 is
# the one ncurses library the program links.
for lib in libtinfo6; do
  echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/askwrite ./usr/share/man/man1/askwrite.1.gz ./usr/share/doc/askwrite/README.md \
         ./usr/share/doc/askwrite/copyright ./usr/share/doc/askwrite/changelog.gz \
         ./usr/share/bash-completion/completions/askwrite; do
  echo "$files" | grep -qx "$f" || { echo "the package lacks $f:"; echo "$files"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/askwrite"
got=$("$program" --version)
[ "$got" = "askwrite $version" ] || { echo "the packaged askwrite --version gave '$got'"; exit 1; }
# The suite starts the program from an empty environment but for HOME (a
# scratch directory), TERM, LANG and PATH, in an empty folder of its own.
run env $(env | sed -n 's/^\(ASKWRITE_[A-Za-z0-9_]*\)=.*/-u \1/p') -u XDG_DATA_HOME "$first_save" "$program"

# Hardened as Debian builds: PIE, RELRO bound at start-up, fortified calls,
# and nothing left for strip.
readelf -h "$program" | grep -q 'Type:.*DYN' || { echo "the program is no PIE"; exit 1; }
readelf -lW "$program" | grep -q GNU_RELRO || { echo "the program has no RELRO"; exit 1; }
readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || { echo "the program isn't bound now"; exit 1; }
readelf --dyn-syms -W "$program" | grep -q '__[a-z_]*_chk' || { echo "the program has no fortified call"; exit 1; }
if readelf -SW "$program" | grep -Eq '\.(comment|symtab|debug_)'; then
  echo "the program isn't stripped:"
  readelf -SW "$program" | grep -E '\.(comment|symtab|debug_)'
  exit 1
fi

# lintian's errors and warnings fail the package; so do the hardening and
# strip notes that it gives only as information.
lintian --tag-display-limit 0 -I "$deb" >"$work/lintian" 2>&1 || true
if grep -Eq '^(E|W):|hardening-|binary-has-unneeded-section' "$work/lintian"; then
  echo "lintian on $(basename "$deb"):"
  cat "$work/lintian"
  exit 1
fi
