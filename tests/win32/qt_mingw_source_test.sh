#!/usr/bin/env bash
# Where scripts/windows.sh takes Qt for Windows from (scripts/qt-mingw-common.sh),
# on a small stand-in tarball and a throw-away cache; scripts/qt-mingw.sh is
# replaced by a stand-in that records being called and fills the cache.
#   qt_mingw_source_test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=scripts/qt-mingw-common.sh
. "$repo/scripts/qt-mingw-common.sh"
mkdir -p "$work/tar/$QT_MINGW_NAME/lib/cmake/Qt6" "$work/prefix/lib/cmake/Qt6" "$work/scripts"
touch "$work/tar/$QT_MINGW_NAME/lib/cmake/Qt6/qt.toolchain.cmake" "$work/prefix/lib/cmake/Qt6/qt.toolchain.cmake"
tar -C "$work/tar" -cJf "$work/qt.tar.xz" "$QT_MINGW_NAME"
sha=$(sha256sum "$work/qt.tar.xz" | cut -d' ' -f1)
cp "$work/qt.tar.xz" "$work/with-file.tar.xz"
echo "$sha  with-file.tar.xz" >"$work/with-file.tar.xz.sha256"
cat >"$work/scripts/qt-mingw.sh" <<EOF
. "$repo/scripts/qt-mingw-common.sh"
echo built >>"$work/builds"
mkdir -p "\$(qt_mingw_cache_dir)"
echo "built stand-in" >"\$(qt_mingw_cache_dir)/\$QT_MINGW_STAMP"
EOF

failures=0
# case NAME EXPECTED-EXIT WANTED UNWANTED [VAR=VALUE...]: resolves with these
# variables; its output must hold WANTED (the "FROM ..." it reports, or the
# refusal) and not UNWANTED ("-": anything goes).
case_() {
  local name=$1 want_code=$2 want=$3 unwanted=$4 code=0 out
  shift 4
  out=$(env -u TAVLO_QT_MINGW_PREFIX -u TAVLO_QT_MINGW_TARBALL -u TAVLO_QT_MINGW_SHA256 \
    XDG_CACHE_HOME="$work/cache" "$@" bash -c \
    '. "$1/scripts/qt-mingw-common.sh" && qt_mingw_resolve "$2" && echo "FROM $QT_MINGW_FROM"' \
    _ "$repo" "$work/scripts" 2>&1) || code=$?
  if [ "$code" -ne "$want_code" ] || ! grep -q -- "$want" <<<"$out" ||
    { [ "$unwanted" != - ] && grep -q -- "$unwanted" <<<"$out"; }; then
    echo "qt_mingw_source_test: $name: exit $code (want $want_code), output: $out" >&2
    failures=$((failures + 1))
  fi
}

case_ "empty cache, nothing given: built" 0 "FROM a build by scripts/qt-mingw.sh" -
rm -rf "$work/cache"
case_ "tarball with a wrong sha256: refused" 1 "refused" - \
  TAVLO_QT_MINGW_TARBALL="$work/qt.tar.xz" TAVLO_QT_MINGW_SHA256=0000
case_ "tarball with no sha256 at all: refused" 1 "no sha256" - TAVLO_QT_MINGW_TARBALL="$work/qt.tar.xz"
[ ! -e "$work/cache/tavlo/$QT_MINGW_NAME-$(qt_mingw_recipe_hash)" ] ||
  { echo "qt_mingw_source_test: a refused tarball left a cache folder" >&2; failures=$((failures + 1)); }
case_ "tarball checked by its .sha256 file: unpacked" 0 "unpacking" - TAVLO_QT_MINGW_TARBALL="$work/with-file.tar.xz"
case_ "the same tarball again: not unpacked again" 0 "FROM the tarball" unpacking TAVLO_QT_MINGW_TARBALL="$work/qt.tar.xz" \
  TAVLO_QT_MINGW_SHA256="$sha"
case_ "nothing given: the cache" 0 "FROM the cache (tarball $sha)" -
case_ "a prefix comes before the tarball" 0 "FROM the prefix" - TAVLO_QT_MINGW_PREFIX="$work/prefix" \
  TAVLO_QT_MINGW_TARBALL="$work/qt.tar.xz" TAVLO_QT_MINGW_SHA256=0000
case_ "a prefix without Qt's CMake files: refused" 1 "holds no" - TAVLO_QT_MINGW_PREFIX="$work/tar"
if [ "$(cat "$work/builds")" != built ]; then
  echo "qt_mingw_source_test: scripts/qt-mingw.sh ran $(wc -l <"$work/builds") times, not once" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "qt_mingw_source_test: every case passed"
