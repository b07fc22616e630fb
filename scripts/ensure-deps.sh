#!/usr/bin/env bash
# Makes sure the Debian 12 packages that building and running need are there;
# with --tests, also those the test suite needs. Further package names may
# follow. As root it installs what is missing; otherwise it prints the
# apt-get line. With --have-tests it installs nothing and only says, by its
# exit status, whether the test packages are all there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libncurses-dev)
# strace slows Save down in the end-to-end tests, so a signal lands in it.
# ncurses-term: terminfo entries beyond the base set (rxvt-unicode, vt220 and
# others) that the key parser and the frame writer are tested against.
# lintian: the package test fails on any error or warning it reports.
# chromium: the report's page is opened headless and its DOM read back;
# fonts-dejavu-core gives its screenshot letters.
test_packages=(libgtest-dev libvterm-dev ncurses-term strace mandoc groff dpkg-dev file lintian chromium
  fonts-dejavu-core)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

if [ "${1:-}" = "--have-tests" ]; then
  for p in "${test_packages[@]}"; do installed "$p" || exit 1; done
  exit 0
fi
if [ "${1:-}" = "--tests" ]; then
  packages+=("${test_packages[@]}")
  shift
fi
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These Debian packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
