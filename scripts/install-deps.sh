#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the screenshots need, and only the missing
# ones. Runs as root or through sudo.
# desktop-file-utils: desktop-file-validate checks the installed desktop entry (print_help_install).
# poppler-utils: pdftoppm turns printed PDF pages into PNG to look at them; pdfimages and
#   pdftotext check that printing is vector paths and text.
# openbox: a real window manager for the GUI trials under Xvfb (decorations, placement).
# qt6-svg-dev: QSvgGenerator, for saving a plot window's picture as SVG.
# python3-numpy, python3-pandas: real clients that read the recordings, logs and exports in tests.
# lintian, appstream, dpkg-dev, fakeroot, file: build the Debian package and check it and its
#   AppStream metainfo in the tests (file and dpkg-shlibdeps compute its dependencies).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev libgl1-mesa-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libusb-1.0-0-dev umockdev libumockdev-dev
  libfftw3-dev
  xvfb xauth imagemagick openbox
  xdotool  # clicks menus and buttons of the real program under Xvfb for screenshots
  fonts-liberation
  desktop-file-utils poppler-utils
  python3-numpy python3-pandas
  lintian appstream dpkg-dev fakeroot file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo for: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
