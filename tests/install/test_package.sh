#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its contents and dependencies, unpacks it
# into a scratch root and runs the unpacked programs from there. No network, no installation
# into the system.
# Usage: test_package.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-package-XXXXXX") || exit 1
cleanup() {
  case "$scratch" in
    /*/korvane-package-*) chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch" ;;
  esac
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- build the package into the scratch directory -----------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$(ls "$scratch"/out/korvane_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no korvane_*.deb made" >&2; exit 1; }
case "$(basename "$deb")" in
  korvane_1.0_*.deb) ;;
  *) fail "package file name $(basename "$deb")" ;;
esac

# --- contents -------------------------------------------------------------------------------
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/korvane ./usr/bin/korvane-cmd ./usr/share/korvane/Korvex.Inf \
            ./usr/share/korvane/Korvex.Rev ./usr/share/man/man1/korvane.1 \
            ./usr/share/man/man1/korvane-cmd.1 ./usr/share/applications/korvane.desktop \
            ./usr/share/icons/hicolor/scalable/apps/korvane.svg; do
  grep -qx -- "$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx -- "./usr/share/icons/hicolor/${size}x${size}/apps/korvane.png" <<<"$contents" ||
    fail "the package lacks the ${size}x${size} icon"
done
# Nothing of the build or the tests comes along.
grep -Ev '^\./usr/(bin/korvane(-cmd)?|share/(korvane|man|applications|icons)(/.*)?|bin/|share/|)$' \
  <<<"$contents" | grep . && fail "files the package should not hold (above)"

# --- control fields -------------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for dep in libsdl2-2.0-0 libfreetype6 libfontconfig1 fonts-dejavu-core libpng16-16; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
for rec in zip unzip arj arc lhasa; do
  grep -Eq "(^|, )$rec( |,|$)" <<<"$recommends" || fail "Recommends lacks $rec: $recommends"
done
[ "$(dpkg-deb -f "$deb" Package)" = korvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "package version"

# --- unpacked into a scratch root -----------------------------------------------------------
root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/korvane.desktop" || fail "desktop entry"
else
  fail "desktop-file-validate is missing (scripts/setup.sh installs desktop-file-utils)"
fi
for size in 16 48 256; do
  header=$(head -c 24 "$root/usr/share/icons/hicolor/${size}x${size}/apps/korvane.png" |
           od -An -tx1 | tr -d ' \n')
  [ "$header" = "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the ${size}x${size} icon is no PNG of that size"
done
chmod -R a-w "$root/usr"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
user="$scratch/user"
mkdir -p "$user"
run() { env -i PATH=/usr/bin:/bin HOME="$user" XDG_CONFIG_HOME="$user/config" "$@"; }
version=$(run "$root/usr/bin/korvane" --version)
status=$?
[ $status -eq 0 ] || fail "korvane --version ended with $status"
[ "$version" = "Korvane 1.0" ] || fail "korvane --version said: $version"
run "$root/usr/bin/korvane" --help | grep -q "Usage: korvane" || fail "korvane --help"
run "$root/usr/bin/korvane" --no-such-option >/dev/null 2>"$scratch/err"
status=$?
[ $status -eq 2 ] || fail "an unknown option ended with $status"
grep -q "unknown option '--no-such-option'" "$scratch/err" || fail "unknown option message"
run "$root/usr/bin/korvane-cmd" --help | grep -q "Usage: korvane-cmd" || fail "korvane-cmd --help"
[ "$(run KORVANE_DRIVES="X=$user" "$root/usr/bin/korvane-cmd" /C echo hello)" = hello ] ||
  fail "the unpacked korvane-cmd does not run a command"
after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the programs wrote into the prefix"

if [ $failures -eq 0 ]; then
  echo "package: $(basename "$deb") built, inspected, unpacked and run"
  exit 0
fi
exit 1
