#!/usr/bin/env bash
# Renders the 48 x 48 PNG icon from the SVG (ImageMagick). Run after changing zephrin-eval.svg and
# commit both files; the build installs them as they are.
set -euo pipefail
cd "$(dirname "$0")"
convert -background none -density 96 zephrin-eval.svg -resize 48x48 png32:zephrin-eval.png
