# Qt for the Windows build: the recipe of the Qt that scripts/qt-mingw.sh builds,
# the cache folder it goes into, and where scripts/windows.sh takes Qt from.
# Sourced by both scripts (bash), so that they agree on the cache folder's name.
#
# The recipe is Qt's qtbase from Debian's own qt6-base source package, cross-built
# with Debian's mingw-w64 (posix threads) as shared DLLs, Release, with these
# configure flags and one build fix. The cache folder is named by Qt's version and
# a hash of the recipe, so that a changed recipe never picks up an older build:
#   ${XDG_CACHE_HOME:-~/.cache}/tavlo/qt6-6.4.2-mingw64-<hash>/
# holding the prefix and, written last, .tavlo-qt-stamp (what made it). A folder
# without the stamp is an unfinished one and is never used.

QT_MINGW_VERSION=6.4.2
QT_MINGW_DEB_VERSION=6.4.2+dfsg-10
QT_MINGW_NAME=qt6-${QT_MINGW_VERSION}-mingw64
# The prefix Qt is configured for. Nothing reads it at run or build time (Qt's
# CMake files find their paths relative to themselves); it is installed through
# DESTDIR and moved into the cache, so that the cache folder can move too.
QT_MINGW_CONFIGURED_PREFIX=/opt/$QT_MINGW_NAME

# Only what a Qt Widgets program and its tests need: Core, Gui, Widgets, OpenGL
# (qwindows.dll links it), Test, the entry point, the windows, offscreen and
# minimal platforms, the windowsvista style. Every third-party library bundled
# (Debian has none of them built for mingw). Off, beside the unused modules:
# tabletevent (the dfsg tarball lacks its wintab headers), direct2d (its plugin
# builds the whole windows plugin a second time; text is then drawn with GDI),
# jpeg, androiddeployqt (Debian's cross patch would build it).
QT_MINGW_CONFIGURE_FLAGS=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DINPUT_opengl=desktop
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_androiddeployqt=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_vulkan=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_pkg_config=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_libb2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_textmarkdownreader=OFF
)

# The build fix. Without direct2d, QtGui leaves out its DirectWrite font database,
# but the windows platform plugin still names it under directwrite3 alone, and
# qwindows.dll fails to link. The plugin's two #if lines get QtGui's condition.
QT_MINGW_FIX_FILE=src/plugins/platforms/windows/qwindowsintegration.cpp
QT_MINGW_FIX_SED='s/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/'

# The toolchain Qt is built with: the project's compilers and thread model, but
# no -static (Qt's DLLs take the C++ runtime shared), and packages looked up
# outside the mingw root too, so that CMAKE_PREFIX_PATH and QT_HOST_PATH work.
# A copy goes into the prefix, where Qt's own qt.toolchain.cmake loads it.
qt_mingw_toolchain() {
  cat <<'EOF'
# Windows x86_64 with Debian's mingw-w64 (posix threads): the toolchain this Qt
# was built with. Qt's lib/cmake/Qt6/qt.toolchain.cmake loads it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
EOF
}

# The recipe's hash: the source package, the flags, the fix and the toolchain.
qt_mingw_recipe_hash() {
  {
    printf '%s\n' "$QT_MINGW_DEB_VERSION" "${QT_MINGW_CONFIGURE_FLAGS[@]}" \
      "$QT_MINGW_FIX_FILE" "$QT_MINGW_FIX_SED"
    qt_mingw_toolchain
  } | sha256sum | cut -c1-12
}

qt_mingw_cache_dir() {
  printf '%s/tavlo/%s-%s\n' "${XDG_CACHE_HOME:-$HOME/.cache}" "$QT_MINGW_NAME" "$(qt_mingw_recipe_hash)"
}

# The stamp marks a finished prefix: its first line says where it came from.
QT_MINGW_STAMP=.tavlo-qt-stamp

qt_mingw_cache_ready() {
  [ -f "$(qt_mingw_cache_dir)/$QT_MINGW_STAMP" ]
}

# qt_mingw_unpack TARBALL SHA256: checks the tarball and unpacks it into the cache
# (kept if the cache already holds that very tarball). The tarball's top folder
# is $QT_MINGW_NAME, as scripts/qt-mingw.sh --pack makes it.
qt_mingw_unpack() {
  local tarball=$1 sha=$2 cache got tmp
  cache=$(qt_mingw_cache_dir)
  if [ -z "$sha" ]; then
    echo "Qt for Windows: no sha256 for $tarball (give TAVLO_QT_MINGW_SHA256 or put $tarball.sha256 beside it)" >&2
    return 1
  fi
  got=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [ "$got" != "$sha" ]; then
    echo "Qt for Windows: $tarball has sha256 $got, not $sha: refused" >&2
    return 1
  fi
  if [ -f "$cache/$QT_MINGW_STAMP" ] && [ "$(head -n1 "$cache/$QT_MINGW_STAMP")" = "tarball $sha" ]; then
    return 0
  fi
  echo "Qt for Windows: unpacking $tarball into $cache" >&2
  mkdir -p "$(dirname "$cache")"
  tmp=$(mktemp -d "$cache.unpack.XXXXXX")
  if ! tar -xf "$tarball" -C "$tmp" || [ ! -f "$tmp/$QT_MINGW_NAME/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "Qt for Windows: $tarball does not hold $QT_MINGW_NAME/ with Qt's CMake files" >&2
    rm -rf "$tmp"
    return 1
  fi
  # Called as `qt_mingw_unpack ... || return 1`, where set -e does not hold:
  # each step is checked, and the stamp is written last, so that a folder cut
  # short never counts as ready.
  if ! rm -rf "$cache" || ! mv "$tmp/$QT_MINGW_NAME" "$cache" ||
    ! printf 'tarball %s\n%s\n' "$sha" "$(basename "$tarball"), unpacked $(date -u '+%Y-%m-%d %H:%M UTC')" \
      >"$cache/$QT_MINGW_STAMP"; then
    echo "Qt for Windows: cannot put the unpacked Qt into $cache" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -rf "$tmp"
}

# qt_mingw_resolve SCRIPTS-FOLDER: sets QT_MINGW_PREFIX, taking Qt from, in order,
# TAVLO_QT_MINGW_PREFIX (an installed prefix), TAVLO_QT_MINGW_TARBALL (checked
# against TAVLO_QT_MINGW_SHA256 or the tarball's .sha256 file, unpacked into the
# cache), the cache, or else a build by scripts/qt-mingw.sh into the cache.
qt_mingw_resolve() {
  local scripts=$1 sha
  if [ -n "${TAVLO_QT_MINGW_PREFIX:-}" ]; then
    if [ ! -f "$TAVLO_QT_MINGW_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
      echo "Qt for Windows: TAVLO_QT_MINGW_PREFIX=$TAVLO_QT_MINGW_PREFIX holds no lib/cmake/Qt6/qt.toolchain.cmake" >&2
      return 1
    fi
    QT_MINGW_PREFIX=$(cd "$TAVLO_QT_MINGW_PREFIX" && pwd)
    QT_MINGW_FROM="the prefix TAVLO_QT_MINGW_PREFIX"
  elif [ -n "${TAVLO_QT_MINGW_TARBALL:-}" ]; then
    sha=${TAVLO_QT_MINGW_SHA256:-}
    if [ -z "$sha" ] && [ -f "$TAVLO_QT_MINGW_TARBALL.sha256" ]; then
      sha=$(cut -d' ' -f1 "$TAVLO_QT_MINGW_TARBALL.sha256")
    fi
    qt_mingw_unpack "$TAVLO_QT_MINGW_TARBALL" "$sha" || return 1
    QT_MINGW_PREFIX=$(qt_mingw_cache_dir)
    QT_MINGW_FROM="the tarball $TAVLO_QT_MINGW_TARBALL (sha256 checked)"
  elif qt_mingw_cache_ready; then
    QT_MINGW_PREFIX=$(qt_mingw_cache_dir)
    QT_MINGW_FROM="the cache ($(head -n1 "$QT_MINGW_PREFIX/$QT_MINGW_STAMP"))"
  else
    bash "$scripts/qt-mingw.sh" || return 1
    QT_MINGW_PREFIX=$(qt_mingw_cache_dir)
    QT_MINGW_FROM="a build by scripts/qt-mingw.sh"
  fi
  echo "Qt for Windows: $QT_MINGW_PREFIX, from $QT_MINGW_FROM" >&2
}
