#!/usr/bin/env bash
# Builds the Debian packages from debian/ the way Debian does (dpkg-buildpackage,
# binary only, unsigned) and leaves them in dist/: tavlo, tavlo-cli and their
# -dbgsym debug symbols, with the .changes and .buildinfo files.
# The build runs on a copy of the tracked and new (not ignored) files, so the
# work tree gets no build products and the packages are what a clone gives.
# A compiler cache named in CMAKE_CXX_COMPILER_LAUNCHER is used when CCACHE_DIR
# is set too (debhelper gives the build a HOME of its own).
# DEB_BUILD_OPTIONS passes through (nocheck skips building and running the
# tests, parallel=N sets the jobs; the default uses every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package

version=$(dpkg-parsechangelog -S Version)
# A fixed place (build-deb/, ignored by git), so that a compiler cache finds
# the same paths from one build to the next.
work="$PWD/build-deb"
src="$work/tavlo-${version%-*}"
rm -rf "$work"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$src"

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$src" && dpkg-buildpackage -us -uc -b)

mkdir -p dist
rm -f dist/tavlo*_*
shopt -s nullglob
mv "$work"/*.deb "$work"/*.ddeb "$work"/*.changes "$work"/*.buildinfo dist/
rm -rf "$work"
ls -l dist
