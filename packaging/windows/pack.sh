#!/usr/bin/env bash
# The Windows packages from a cross build (target win64-packages):
#   pack.sh BUILD-DIR VERSION CHECK-IMPORTS-SCRIPT
# installs the folder into BUILD-DIR/win64-stage/ by the install rules of
# packaging/windows/CMakeLists.txt, checks its imports, and makes in BUILD-DIR:
#   tavlo-cli-VERSION-win64.zip      tavlo-cli.exe, README.txt, LICENSE.txt
# and, when the window is built:
#   tavlo-VERSION-win64.zip          the whole folder (unzip and run)
#   tavlo-VERSION-win64-setup.exe    the NSIS installer of the same folder
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
check=$3
stage=$build/win64-stage
full=tavlo-$version-win64
cli=tavlo-cli-$version-win64

rm -rf "$stage"
mkdir -p "$stage"
cmake --install "$build" --prefix "$stage/$cli" --component cli >/dev/null
rm -f "$build/$cli.zip"
(cd "$stage" && zip -q -X -r -9 "$build/$cli.zip" "$cli")
echo "$build/$cli.zip ($(stat -c %s "$build/$cli.zip") bytes)"

if [ ! -f "$build/packaging/windows/installer.nsi" ]; then
  echo "pack.sh: no window in this build (TAVLO_GUI off): the command line's zip only"
  exit 0
fi

cmake --install "$build" --prefix "$stage/$full" >/dev/null
bash "$check" "$stage/$full"
rm -f "$build/$full.zip"
(cd "$stage" && zip -q -X -r -9 "$build/$full.zip" "$full")
echo "$build/$full.zip ($(stat -c %s "$build/$full.zip") bytes)"

bash "$(dirname "$0")/make-installer.sh" "$build/packaging/windows/installer.nsi" "$stage/$full" \
  "$build/$full-setup.exe"
echo "$build/$full-setup.exe ($(stat -c %s "$build/$full-setup.exe") bytes)"
