#!/usr/bin/env bash
# Packaging check: configures a build of its own, installs it into a temporary
# DESTDIR and checks the file list, validates the desktop entry and the AppStream
# metainfo that were installed, builds the .deb and runs lintian on it, and checks
# the executables' --version, --help and unknown-option exit code.
# TAVLO_PACKAGE_BUILD_DIR chooses the build folder (default build-package); an
# existing build is reused as it is (CI passes the one its tests just built).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh --package

dir="${TAVLO_PACKAGE_BUILD_DIR:-build-package}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLO_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"

version=$(sed -n 's/^project(tavlo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- the installed files ----------------------------------------------------
stage="$work/stage"
DESTDIR="$stage" cmake --install "$dir" --prefix /usr >/dev/null
(cd "$stage" && find . -type f -o -type l | sed 's|^\./|/|' | sort) >"$work/installed"

has_cli=false
[ -f cli/CMakeLists.txt ] && has_cli=true  # the source has it: it must be installed
udev=$(sed -n 's/^TAVLO_UDEV_RULES_DIR:[A-Z]*=//p' "$dir/CMakeCache.txt")
case "$udev" in /*) ;; *) udev="/usr/$udev" ;; esac
{
  echo /usr/bin/tavlo
  $has_cli && echo /usr/bin/tavlo-cli
  echo /usr/share/applications/tavlo.desktop
  echo /usr/share/metainfo/org.example.tavlo.metainfo.xml
  for size in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${size}x${size}/apps/tavlo.png"
  done
  echo /usr/share/icons/hicolor/scalable/apps/tavlo.svg
  echo "$udev/70-kotar.rules"
  echo /usr/share/man/man1/tavlo.1.gz
  [ -f packaging/tavlo-cli.1 ] && echo /usr/share/man/man1/tavlo-cli.1.gz
  echo /usr/share/doc/tavlo/copyright
  echo /usr/share/doc/tavlo/changelog.Debian.gz
} | sort >"$work/expected"
diff -u "$work/expected" "$work/installed" >&2 || fail "installed files differ from the expected list"

for size in 16 22 24 32 48 64 128 256; do
  png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/tavlo.png"
  [[ "$(file -b "$png")" == "PNG image data, $size x $size,"* ]] || fail "$png is not a $size x $size PNG"
done
desktop-file-validate "$stage/usr/share/applications/tavlo.desktop" || fail "desktop-file-validate"
metainfo="$stage/usr/share/metainfo/org.example.tavlo.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<modalias>usb:v03EBp201Dd\*</modalias>' "$metainfo" || fail "metainfo: no modalias"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo: no release entry for $version"
changelog=$(zcat "$stage/usr/share/doc/tavlo/changelog.Debian.gz")
[[ "$changelog" == "tavlo ($version-"* ]] || fail "changelog.Debian: the newest entry is not $version"
for page in "$stage"/usr/share/man/man1/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# --- the executables ----------------------------------------------------------
# Without a display: --help and --version must not need one.
check_executable() {
  local program=$1 name
  name=$(basename "$program")
  local out rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "$name --version: exit $?"
  [[ "$out" == *"$version"* ]] || fail "$name --version printed '$out', not $version"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "$name --help: exit $?"
  [[ "$out" == *--help* && "$out" == *--version* ]] || fail "$name --help: no option list"
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --bogus >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "$name --bogus: exit $rc, not 1"
  [ ! -s "$work/out" ] || fail "$name --bogus wrote to stdout"
  grep -q -- "--help" "$work/err" || fail "$name --bogus: no usage on stderr"
}
check_executable "$stage/usr/bin/tavlo"
$has_cli && check_executable "$stage/usr/bin/tavlo-cli"

# --- the .deb -------------------------------------------------------------------
(cd "$dir" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/tavlo_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
[[ "$depends" == *libqt6widgets6* ]] || fail ".deb: no dependency on Qt Widgets ($depends)"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/packed"
diff -u "$work/expected" "$work/packed" >&2 || fail ".deb contents differ from the expected list"
lintian_out="$work/lintian"
lintian --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1 || true
cat "$lintian_out"
if grep -q '^E: ' "$lintian_out"; then
  fail "lintian reports errors"
fi

if ((failures)); then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: passed"
