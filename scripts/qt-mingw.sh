#!/usr/bin/env bash
# Builds the Qt that the Windows programs need (qtbase 6.4.2 for x86_64 Windows,
# shared DLLs) from Debian 12's own qt6-base source package with Debian's
# mingw-w64, into the cache folder named in scripts/qt-mingw-common.sh:
#   ${XDG_CACHE_HOME:-~/.cache}/tavlo/qt6-6.4.2-mingw64-<hash of the recipe>/
# A finished cache folder is reused: the script then does nothing.
#
#   bash scripts/qt-mingw.sh [--stop-after source|configure] [--keep-work]
#
# About 45 minutes on an idle 2-core machine (74 under load), 2 GB of disk while
# it builds. The source and the build tree go into <cache folder>.work/, kept
# until the prefix is in place, so that a second run goes on where an
# interrupted one stopped. --stop-after ends after fetching the source or after
# configuring; --keep-work keeps the work folder at the end. Needs root or sudo
# for apt (missing packages, and deb-src lines if none is configured).
# Environment: JOBS (default: the number of cores).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/qt-mingw-common.sh
. "$here/qt-mingw-common.sh"

stop_after=""
keep_work=0
while [ $# -gt 0 ]; do
  case "$1" in
    --stop-after) stop_after=${2:-}; shift 2 ;;
    --keep-work) keep_work=1; shift ;;
    *) echo "usage: qt-mingw.sh [--stop-after source|configure] [--keep-work]" >&2; exit 2 ;;
  esac
done
case "$stop_after" in "" | source | configure) ;; *) echo "qt-mingw.sh: --stop-after source or configure" >&2; exit 2 ;; esac

cache=$(qt_mingw_cache_dir)
if qt_mingw_cache_ready; then
  echo "qt-mingw.sh: Qt $QT_MINGW_VERSION for Windows is already in $cache ($(head -n1 "$cache/$QT_MINGW_STAMP"))"
  exit 0
fi

work=$cache.work
logs=$work/logs
jobs=${JOBS:-$(nproc)}
mkdir -p "$logs"
start=$(date +%s)
elapsed() {
  local s=$(($(date +%s) - $1))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}
say() { echo "qt-mingw.sh: $*"; }

say "building Qt $QT_MINGW_VERSION (qtbase) for Windows x86_64 from Debian's qt6-base $QT_MINGW_DEB_VERSION"
say "this takes about 45 minutes on an idle 2-core machine (74 under load) and 2 GB of disk;"
say "into $cache (work folder $work, logs in $logs)"

# --- Packages -----------------------------------------------------------------
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
APT=($SUDO apt-get -o DPkg::Lock::Timeout=900)
export DEBIAN_FRONTEND=noninteractive
needed=(cmake ninja-build dpkg-dev xz-utils g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev qt6-base-dev qt6-base-dev-tools)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  "${APT[@]}" update >"$logs/apt.log" 2>&1
  "${APT[@]}" install -y --no-install-recommends "${missing[@]}" >>"$logs/apt.log" 2>&1
fi
# moc, rcc and uic are the build machine's own: they must be the same Qt.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case "$host_qt" in
  "$QT_MINGW_VERSION"+*) ;;
  *) say "the host's qt6-base-dev-tools is $host_qt, not Qt $QT_MINGW_VERSION" >&2; exit 1 ;;
esac

# --- Source -------------------------------------------------------------------
src=$work/qt6-base-${QT_MINGW_VERSION}+dfsg
if [ -f "$src/.pc/applied-patches" ] && [ -f "$work/qt6-base_$QT_MINGW_DEB_VERSION.dsc" ]; then
  say "source: kept from an earlier run"
else
  if ! grep -rqsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    say "no deb-src line in apt's sources: adding /etc/apt/sources.list.d/tavlo-debian-src.sources"
    $SUDO tee /etc/apt/sources.list.d/tavlo-debian-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    "${APT[@]}" update >>"$logs/apt.log" 2>&1
  fi
  t=$(date +%s)
  say "source: apt-get source qt6-base=$QT_MINGW_DEB_VERSION (a 44 MB download, Debian's patches applied)"
  rm -rf "$src" "$work"/qt6-base_*
  # As the invoking user: the source needs no root. dpkg-source applies the patches.
  (cd "$work" && apt-get -o DPkg::Lock::Timeout=900 source "qt6-base=$QT_MINGW_DEB_VERSION") >"$logs/source.log" 2>&1 ||
    { tail -n 20 "$logs/source.log" >&2; exit 1; }
  say "source: $(elapsed "$t"), $(grep -cv '^#\|^$' "$src/debian/patches/series") Debian patches applied"
fi
sed -i "$QT_MINGW_FIX_SED" "$src/$QT_MINGW_FIX_FILE"
fixed=$(grep -c 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$src/$QT_MINGW_FIX_FILE" || true)
if [ "$fixed" -ne 2 ]; then
  say "the build fix found $fixed of the 2 lines it expects in $QT_MINGW_FIX_FILE" >&2
  exit 1
fi
[ "$stop_after" = source ] && { say "stopped after the source, as asked"; exit 0; }

# --- Configure ----------------------------------------------------------------
toolchain=$work/mingw-w64-x86_64.toolchain.cmake
qt_mingw_toolchain >"$toolchain"
build=$work/build
t=$(date +%s)
say "configure ($((${#QT_MINGW_CONFIGURE_FLAGS[@]})) flags; about 2 minutes)"
nice -n 10 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$QT_MINGW_CONFIGURED_PREFIX" "${QT_MINGW_CONFIGURE_FLAGS[@]}" \
  >"$logs/configure.log" 2>&1 || { tail -n 40 "$logs/configure.log" >&2; exit 1; }
say "configure: $(elapsed "$t")"
[ "$stop_after" = configure ] && { say "stopped after configuring, as asked"; exit 0; }

# --- Build, with progress -----------------------------------------------------
# Ninja prints "[done/total] ..." per step; a line every 5 % (or every step on a
# terminal, on one line) with the time so far and an estimate of what is left.
t=$(date +%s)
say "build: -j$jobs under nice, full log in $logs/build.log"
set +e
NINJA_STATUS='[%f/%t] ' nice -n 10 ninja -C "$build" -j"$jobs" 2>&1 | tee "$logs/build.log" | {
  shown=-1
  while IFS= read -r line; do
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done_=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    pct=$((done_ * 100 / total))
    if [ -t 1 ] || [ $((pct / 5)) -ne "$shown" ]; then
      s=$(($(date +%s) - t))
      left=""
      if [ "$done_" -ge 20 ]; then left=", about $(((s * (total - done_) / done_ + 59) / 60)) min left"; fi
      msg=$(printf 'qt-mingw.sh: build %3d %% (%d/%d steps, %s%s)' "$pct" "$done_" "$total" "$(elapsed "$t")" "$left")
      if [ -t 1 ]; then printf '\r%s   ' "$msg"; else echo "$msg"; fi
      shown=$((pct / 5))
    fi
  done
  [ -t 1 ] && echo
}
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  grep -A20 '^FAILED' "$logs/build.log" | head -n 40 >&2 || tail -n 40 "$logs/build.log" >&2
  say "the build failed after $(elapsed "$t"); run the script again to go on from there" >&2
  exit 1
fi
say "build: $(elapsed "$t")"

# --- Install, made relocatable, stripped --------------------------------------
stage=$work/stage
rm -rf "$stage"
DESTDIR=$stage nice -n 10 cmake --install "$build" >"$logs/install.log" 2>&1 ||
  { tail -n 40 "$logs/install.log" >&2; exit 1; }
qt=$stage$QT_MINGW_CONFIGURED_PREFIX
# Qt's qt.toolchain.cmake names the toolchain it was built with by its path in the
# work folder: ship the toolchain in the prefix and name it from there.
cp "$toolchain" "$qt/lib/cmake/Qt6/mingw-w64-x86_64.toolchain.cmake"
sed -i "s|\"$toolchain\"|\"\${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.toolchain.cmake\"|" \
  "$qt/lib/cmake/Qt6/qt.toolchain.cmake"
# qmake's .prl files name the build tree, its FreeType and libpng entries the
# source tree; pkg-config files the configured prefix.
sed -i '/^QMAKE_PRL_BUILD_DIR/d' "$qt"/lib/*.prl
sed -i "s|$src/[^ ]*||g" "$qt"/mkspecs/modules/qt_ext_*.pri
sed -i "s|^prefix=$QT_MINGW_CONFIGURED_PREFIX\$|prefix=\${pcfiledir}/../..|" "$qt"/lib/pkgconfig/*.pc
find "$qt/bin" "$qt/plugins" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
leftover=$(grep -rIl "$work" "$qt" || true)
if [ -n "$leftover" ]; then say "files still naming the work folder: $leftover"; fi

printf 'built %s\nqt6-base %s, by scripts/qt-mingw.sh on %s, build %s\n' "$(qt_mingw_recipe_hash)" \
  "$QT_MINGW_DEB_VERSION" "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(elapsed "$t")" >"$qt/$QT_MINGW_STAMP"
rm -rf "$cache"
mv "$qt" "$cache"
if [ "$keep_work" -eq 0 ]; then rm -rf "$work"; fi
say "done in $(elapsed "$start"): $cache ($(du -sh "$cache" | cut -f1))"
