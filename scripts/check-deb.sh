#!/usr/bin/env bash
# Checks a built zephrin-eval .deb as Debian's tools see it: lintian with no error and no
# warning, the AppStream metadata valid (appstreamcli, offline), the dependencies computed, the
# binary stripped with its debug symbols in the .debug file beside the package, and hardened
# (hardening-check when installed, else readelf: PIE, relro, bindnow, stack protector,
# fortify).
# Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
debug=${deb%.deb}.debug
work=$(mktemp -d "${TMPDIR:-/tmp}/ze_check_deb_XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Lintian, pedantic and informational tags shown; only errors and warnings fail.
if ! out=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1); then
  fail "lintian: $out"
fi
echo "$out" | grep -v '^running with root' | sed 's/^/lintian: /' || true

fields=$(dpkg-deb -f "$deb" Package Version Architecture Depends)
grep -q '^Depends: .*libqt6widgets6 (>= ' <<<"$fields" || fail "no computed Depends: $fields"
grep -q '^Depends: .*libusb-1.0-0' <<<"$fields" || fail "libusb missing from Depends: $fields"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
for f in usr/bin/zephrin-eval usr/share/doc/zephrin-eval/copyright \
         usr/share/doc/zephrin-eval/changelog.gz usr/share/man/man1/zephrin-eval.1.gz \
         usr/share/metainfo/com.zephrin.evaluation.metainfo.xml \
         usr/share/applications/zephrin-eval.desktop usr/share/zephrin-eval/help/index.html \
         usr/lib/udev/rules.d/60-zephrin-adapter.rules; do
  [ -s "$root/$f" ] || fail "the package lacks $f"
done
# The changelog's newest entry is this version.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/zephrin-eval/changelog.gz" | head -1 | grep -qF "zephrin-eval ($version)" ||
  fail "the changelog's first entry is not version $version"

metainfo=$root/usr/share/metainfo/com.zephrin.evaluation.metainfo.xml
if ! out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1); then
  fail "appstreamcli validate: $out"
fi
grep -q '<launchable type="desktop-id">zephrin-eval.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not name the desktop entry"

# Stripped, with a debug link to the .debug file that holds the symbols of the same build.
program=$root/usr/bin/zephrin-eval
file -b "$program" | grep -q ', stripped' || fail "the binary is not stripped: $(file -b "$program")"
[ -s "$debug" ] || fail "no debug symbols beside the package ($debug)"
build_id() { readelf -n "$1" 2>/dev/null | sed -n 's/.*Build ID: //p'; }
[ -n "$(build_id "$program")" ] && [ "$(build_id "$program")" = "$(build_id "$debug")" ] ||
  fail "the .debug file is not the binary's (build ids $(build_id "$program") / $(build_id "$debug"))"
readelf -p .gnu_debuglink "$program" 2>/dev/null | grep -qF "$(basename "$debug")" ||
  fail "the binary has no debug link to $(basename "$debug")"
readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "the .debug file holds no debug_info"

# The stripped binary still runs.
"$program" --version | grep -qF "zephrin-eval $version" || fail "the packaged program does not run"

if command -v hardening-check >/dev/null; then
  hardening-check "$program" || fail "hardening-check"
else
  readelf -h "$program" | grep -q 'Type:[[:space:]]*DYN' || fail "not PIE"
  readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "no relro"
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "no bindnow"
  syms=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$syms" || fail "no stack protector"
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$syms" || fail "no fortified calls"
fi

if [ "$failures" -ne 0 ]; then
  echo "check-deb: $failures problems" >&2
  exit 1
fi
echo "check-deb: $(basename "$deb") passes lintian, appstreamcli and the hardening checks"
