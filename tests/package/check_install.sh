#!/usr/bin/env bash
# Packaging check, on the Debian packages that scripts/package.sh left in dist/
# (it builds them first when dist/ has none): each package's file list, the
# debug symbols, lintian (pedantic, with information tags) and the hardening of
# both programs, tavlo-cli's dependencies free of Qt, the desktop entry, the
# AppStream metainfo and the manual pages as packaged, and the packaged
# executables' --version, --help, unknown option and start without a display.
# It also checks what `cmake --install` puts under a prefix, from the build in
# TAVLO_PACKAGE_BUILD_DIR (default build-package; an existing build is reused
# as it is: CI passes the one its tests just built).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh --package

version=$(sed -n 's/^project(tavlo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
debversion=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb() { echo "dist/${1}_${debversion}_${arch}.deb"; }
if [ ! -f "$(deb tavlo)" ] || [ ! -f "$(deb tavlo-cli)" ]; then
  bash scripts/package.sh
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ "$debversion" == "$version-"* ]] || fail "debian/changelog: the newest entry is $debversion, not $version"

# --- what each package holds ----------------------------------------------------
expected_cli() {
  cat <<LIST
/lib/udev/rules.d/70-kotar.rules
/usr/bin/tavlo-cli
/usr/share/doc/tavlo-cli/changelog.Debian.gz
/usr/share/doc/tavlo-cli/copyright
/usr/share/lintian/overrides/tavlo-cli
/usr/share/man/man1/tavlo-cli.1.gz
/usr/share/metainfo/org.example.tavlo.cli.metainfo.xml
LIST
}
expected_window() {
  echo /usr/bin/tavlo
  echo /usr/share/applications/tavlo.desktop
  echo /usr/share/doc/tavlo/changelog.Debian.gz
  echo /usr/share/doc/tavlo/copyright
  echo /usr/share/doc/tavlo/guide-operateur.html
  echo /usr/share/doc/tavlo/guide-operateur.md
  for image in screenshot guide-connexion guide-reset menu progress memory-compare; do
    echo "/usr/share/doc/tavlo/$image.png"
  done
  for size in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${size}x${size}/apps/tavlo.png"
  done
  echo /usr/share/icons/hicolor/scalable/apps/tavlo.svg
  echo /usr/share/lintian/overrides/tavlo
  echo /usr/share/man/man1/tavlo.1.gz
  echo /usr/share/metainfo/org.example.tavlo.metainfo.xml
}
# tavlo-cli's shell completions, in the package that holds tavlo-cli when the
# build installs them.
completions='^/usr/share/(bash-completion/completions/tavlo-cli|zsh/vendor-completions/_tavlo-cli|fish/vendor_completions\.d/tavlo-cli\.fish)$'
packed() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort; }

packed "$(deb tavlo-cli)" | grep -Ev "$completions" >"$work/packed-cli" || true
expected_cli | sort >"$work/expected-cli"
diff -u "$work/expected-cli" "$work/packed-cli" >&2 || fail "tavlo-cli: files differ from the expected list"
packed "$(deb tavlo)" >"$work/packed-window"
expected_window | sort >"$work/expected-window"
diff -u "$work/expected-window" "$work/packed-window" >&2 || fail "tavlo: files differ from the expected list"

# Both programs' debug symbols, each under the build id of its program.
root="$work/root"
mkdir "$root"
for p in tavlo tavlo-cli tavlo-dbgsym tavlo-cli-dbgsym; do
  if [ -f "$(deb $p)" ]; then dpkg-deb -x "$(deb $p)" "$root"; else fail "no $(deb $p)"; fi
done
for program in tavlo tavlo-cli; do
  id=$(readelf -n "$root/usr/bin/$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -f "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    fail "$program: no debug symbols for build id $id"
  file -b "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

# --- the Debian checks ------------------------------------------------------------
lintian_out="$work/lintian"
lintian --pedantic -I --tag-display-limit 0 "dist/tavlo_${debversion}_${arch}.changes" >"$lintian_out" 2>&1 || true
cat "$lintian_out"
grep '^E: ' "$lintian_out" >&2 && fail "lintian reports errors"
grep '^W: ' "$lintian_out" | grep -v ' initial-upload-closes-no-bugs ' >&2 && fail "lintian reports warnings"
grep ' hardening-' "$lintian_out" >&2 && fail "lintian: the programs are not hardened"
# Control-flow protection is not asked for (see debian/rules).
for program in tavlo tavlo-cli; do
  hardening-check --nocfprotection "$root/usr/bin/$program" >"$work/hardening" 2>&1 || {
    cat "$work/hardening" >&2
    fail "hardening-check $program"
  }
done

# tavlo-cli needs the C and C++ libraries only: nothing of Qt or of a display.
depends=$(dpkg-deb --field "$(deb tavlo-cli)" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | awk 'NF {print $1}')
closure=$({
  printf '%s\n' $names
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $names 2>/dev/null | grep -v '^ '
} | sort -u)
count=$(echo "$closure" | wc -l)
if echo "$closure" | grep -Ei 'qt|libx11|libxcb|wayland|libgl' >&2; then
  fail "tavlo-cli pulls in a graphical package"
fi
echo "tavlo-cli: Depends: $depends; $count packages with theirs, none graphical:" $closure
window_depends=$(dpkg-deb --field "$(deb tavlo)" Depends)
for need in libqt6widgets6 qt6-translations-l10n "tavlo-cli (= $debversion)"; do
  [[ "$window_depends" == *"$need"* ]] || fail "tavlo: no dependency on $need ($window_depends)"
done

# --- the files as packaged ---------------------------------------------------------
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/tavlo.png"
  [[ "$(file -b "$png")" == "PNG image data, $size x $size,"* ]] || fail "$png is not a $size x $size PNG"
done
desktop-file-validate "$root/usr/share/applications/tavlo.desktop" || fail "desktop-file-validate"
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
  grep -q '<modalias>usb:v03EBp201Dd\*</modalias>' "$metainfo" || fail "$metainfo: no modalias"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo: no release entry for $version"
done
for page in "$root"/usr/share/man/man1/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# --- the executables ------------------------------------------------------------------
# Without a display: --help and --version must not need one.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check_executable() {
  local program=$1 name
  name=$(basename "$program")
  local out rc
  out=$("${nodisplay[@]}" "$program" --version) || fail "$name --version: exit $?"
  [[ "$out" == *"$version"* ]] || fail "$name --version printed '$out', not $version"
  out=$("${nodisplay[@]}" "$program" --help) || fail "$name --help: exit $?"
  [[ "$out" == *--help* && "$out" == *--version* ]] || fail "$name --help: no option list"
  rc=0
  "${nodisplay[@]}" "$program" --bogus >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "$name --bogus: exit $rc, not 1"
  [ ! -s "$work/out" ] || fail "$name --bogus wrote to stdout"
  grep -q -- "--help" "$work/err" || fail "$name --bogus: no usage on stderr"
}
check_executable "$root/usr/bin/tavlo"
check_executable "$root/usr/bin/tavlo-cli"
# The window without a display: one line saying so, and no toolkit abort.
rc=0
"${nodisplay[@]}" "$root/usr/bin/tavlo" --simulate >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" -eq 1 ] || fail "tavlo without a display: exit $rc, not 1"
[ ! -s "$work/out" ] || fail "tavlo without a display wrote to stdout"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'tavlo-cli' "$work/err" ||
  fail "tavlo without a display: not one line naming tavlo-cli: $(cat "$work/err")"

# --- cmake --install under a prefix ---------------------------------------------------
dir="${TAVLO_PACKAGE_BUILD_DIR:-build-package}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLO_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target tavlo tavlo-cli tavlo_packaging_files
stage="$work/stage"
DESTDIR="$stage" cmake --install "$dir" --prefix /usr >/dev/null
(cd "$stage" && find . -type f -o -type l | sed 's|^\./|/|' | sort | grep -Ev "$completions") >"$work/installed" || true
udev=$(sed -n 's/^TAVLO_UDEV_RULES_DIR:[A-Z]*=//p' "$dir/CMakeCache.txt")
case "$udev" in /*) ;; *) udev="/usr/$udev" ;; esac
# The same files as the packages, less what debhelper adds (the copyright
# files, the changelogs, lintian's overrides), with the udev rule where the
# build put it.
{ expected_cli; expected_window; } | grep -Ev '^/usr/share/(doc/[^/]*/(copyright|changelog)|lintian/)' |
  sed "s|^/lib/udev/rules.d/|$udev/|" | sort >"$work/expected-install"
diff -u "$work/expected-install" "$work/installed" >&2 || fail "cmake --install: files differ from the expected list"

if ((failures)); then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: passed"
