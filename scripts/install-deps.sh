#!/usr/bin/env bash
# Installs everything the build, the tests and the desktop program need on Debian.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev qt6-base-dev
          libxkbcommon-dev fonts-dejavu-core xvfb xauth clang libclang-rt-dev parallel time
          libtsan2 libmd4c-dev libmd4c-html0-dev clang-format python3-dev pybind11-dev
          python3-pybind11 python3-numpy python3-pytest python3-matplotlib jupyter-nbconvert
          python3-nbformat python3-nbclient python3-ipykernel)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
