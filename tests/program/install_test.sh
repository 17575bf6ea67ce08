#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop gets: the program, its help,
# the desktop entry (desktop-file-validate), the icons, the man page and the udev rule.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ze_install_XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

expected=(
  bin/zephrin-eval
  share/zephrin-eval/help/index.html
  share/zephrin-eval/help/help.css
  share/applications/zephrin-eval.desktop
  share/icons/hicolor/scalable/apps/zephrin-eval.svg
  share/icons/hicolor/48x48/apps/zephrin-eval.png
  share/man/man1/zephrin-eval.1
  lib/udev/rules.d/60-zephrin-adapter.rules
)
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/zephrin-eval" ] || fail "bin/zephrin-eval is not executable"

# The desktop entry: valid, and naming the program and icon that were installed.
desktop=$prefix/share/applications/zephrin-eval.desktop
if ! command -v desktop-file-validate >/dev/null; then
  fail "desktop-file-validate is missing (package desktop-file-utils, scripts/install-deps.sh)"
elif ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
grep -qx 'Exec=zephrin-eval' "$desktop" || fail "the desktop entry does not run zephrin-eval"
grep -qx 'Icon=zephrin-eval' "$desktop" || fail "the desktop entry does not name the icon"
grep -qx 'Categories=Development;Engineering;Electronics;' "$desktop" || fail "categories"
# A start from the menu runs in the home folder: the entry and the help say where its files go.
grep -q '^Comment=.*settings and logs in your home folder' "$desktop" ||
  fail "the desktop entry does not say where a menu start keeps its files"
grep -q 'Started from the desktop menu</b>, the program runs in your home folder' \
  "$prefix/share/zephrin-eval/help/files.html" ||
  fail "the help does not say where a menu start keeps its files"

# The PNG icon is 48 x 48: width and height stand big-endian at bytes 16..23 of the header.
png=$prefix/share/icons/hicolor/48x48/apps/zephrin-eval.png
size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 0 48 0 0 0 48" ] || fail "the PNG icon is not 48x48 (header: $size)"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/zephrin-eval.svg" || fail "SVG icon"

# Every link between the installed help topics leads to an installed file.
help=$prefix/share/zephrin-eval/help
for page in "$help"/*.html; do
  for target in $(grep -o 'href="[^"#:]*' "$page" | sed 's/^href="//'); do
    [ -f "$help/$target" ] || fail "$(basename "$page") links to missing $target"
  done
done

# The man page formats without warnings, when groff is there to say so.
if command -v groff >/dev/null; then
  out=$(groff -man -ww -z "$prefix/share/man/man1/zephrin-eval.1" 2>&1) || true
  [ -z "$out" ] || fail "man page: $out"
fi

# The man page names the options and the environment a user or a test driver needs.
for word in '\\-\\-settings' 'ZEPHRIN_CONTROL_NAMES' 'desktop menu runs in the home folder'; do
  grep -q -- "$word" "$prefix/share/man/man1/zephrin-eval.1" || fail "the man page lacks $word"
done

# The installed program runs (no window needed for --version).
"$prefix/bin/zephrin-eval" --version | grep -q '^zephrin-eval ' || fail "the installed program does not run"

if [ "$failures" -ne 0 ]; then
  echo "install_test: $failures problems" >&2
  exit 1
fi
echo "install_test: every file in place"
