#!/usr/bin/env bash
# Makes sure the Debian 12 packages that building and testing need are there.
# As root it installs what is missing; otherwise it prints the apt-get line.
set -euo pipefail

# strace slows Save down in the end-to-end tests, so a signal lands in it.
# ncurses-term: terminfo entries beyond the base set (rxvt-unicode, vt220 and
# others) that the key parser and the frame writer are tested against.
packages=(cmake ninja-build g++ pkg-config libncurses-dev ncurses-term libgtest-dev libvterm-dev strace)
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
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
