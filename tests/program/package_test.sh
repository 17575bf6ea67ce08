#!/usr/bin/env bash
# The Debian package and the uninstall, as `make deb` and `make uninstall` give them:
#  1. builds the package into BUILD_DIR/package (scripts/build-deb.sh: a hardened build of the
#     program alone, kept there so that later runs only rebuild what changed) and checks it
#     with lintian, appstreamcli and the hardening checks (scripts/check-deb.sh);
#  2. installs that build into a prefix that does not exist yet and uninstalls it: nothing may
#     be left, not even the prefix;
#  3. installs it into a prefix whose shared folders exist and hold other programs' files:
#     the uninstall takes only this program's files and the folders it made.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR [JOBS]
set -euo pipefail
src=$1
out=$2/package
jobs=${3:-2}
mkdir -p "$out"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$src/scripts/build-deb.sh" "$out" "$jobs" >"$out.build.log" 2>&1 ||
  { tail -40 "$out.build.log" >&2; exit 1; }
deb=$(ls "$out"/zephrin-eval_*_amd64.deb)
"$src/scripts/check-deb.sh" "$deb" || fail "check-deb $deb"

build=$out/build
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ze_uninstall_XXXXXX")
trap 'rm -rf "$tmp"' EXIT

install_into() {
  cmake --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; return 1; }
}
uninstall() {
  cmake --build "$build" --target uninstall >"$tmp/uninstall.log" 2>&1 ||
    { cat "$tmp/uninstall.log" >&2; return 1; }
}

# A fresh prefix: the install makes every folder, the prefix included; the uninstall takes all.
fresh=$tmp/fresh/usr
install_into "$fresh" || fail "install into $fresh"
[ -x "$fresh/bin/zephrin-eval" ] || fail "nothing installed into $fresh"
# Installed twice, as an upgrade in place does: the second install makes no folder, and the
# uninstall must still take away those the first one made.
install_into "$fresh" || fail "second install into $fresh"
uninstall || fail "uninstall from $fresh"
if [ -e "$fresh" ]; then
  fail "left behind in the fresh prefix: $(cd "$fresh" && find . -mindepth 1 | sort | tr '\n' ' ')"
fi

# A prefix as a system has it: the shared folders exist and hold others' files.
shared=$tmp/shared
mkdir -p "$shared/bin" "$shared/share/applications" "$shared/share/man/man1" \
  "$shared/share/icons/hicolor/48x48/apps" "$shared/share/doc"
touch "$shared/bin/other" "$shared/share/applications/other.desktop" \
  "$shared/share/man/man1/other.1"
before=$(cd "$shared" && find . | sort)
install_into "$shared" || fail "install into $shared"
[ -s "$shared/share/metainfo/com.zephrin.evaluation.metainfo.xml" ] || fail "no metainfo installed"
[ -s "$shared/share/doc/zephrin-eval/copyright" ] || fail "no copyright installed"
uninstall || fail "uninstall from $shared"
after=$(cd "$shared" && find . | sort)
if [ "$before" != "$after" ]; then
  fail "the shared prefix differs after the round trip: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
  echo "package_test: $failures problems" >&2
  exit 1
fi
echo "package_test: the package passes its checks; install and uninstall leave nothing behind"
