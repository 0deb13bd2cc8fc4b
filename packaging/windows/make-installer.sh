#!/usr/bin/env bash
# The NSIS installer of an installed Windows folder:
#   make-installer.sh INSTALLER.NSI FOLDER SETUP.EXE [VERSION]
# writes beside the folder what the uninstaller removes (the files installed,
# then their folders, deepest first, each only if left empty) and the folder's
# size, then runs makensis. VERSION, when given, replaces the one configured in
# the script (the tests make an older installer with it).
set -euo pipefail
script=$1
folder=$(cd "$2" && pwd)
setup=$3
version=${4:-}

files=$folder.files.nsh
dirs=$folder.dirs.nsh
(cd "$folder" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|' >"$files"
(cd "$folder" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|' >"$dirs"

# The size, in kB for Apps & features and as a French reader writes it for the
# directory page ("27,4 Mo").
size_kb=$(du -sk "$folder" | cut -f1)
size_text="$(awk -v kb="$size_kb" 'BEGIN { t = sprintf("%.1f", kb / 1024); sub(/\./, ",", t); print t }') Mo"

# The licence page: the project's licence, then Qt's notice (where its source
# is), as UTF-8 with a byte-order mark, which the page needs to read it as such.
licence=$folder.licence.txt
{
  printf '\xef\xbb\xbf'
  cat "$folder/LICENSE.txt"
  printf '\r\n\r\n'
  cat "$folder/licenses/Qt-NOTICE.txt"
} >"$licence"

args=(-DSTAGE="$folder" -DOUTFILE="$setup" -DSIZE_KB="$size_kb" -DSIZE_TEXT="$size_text"
  -DUNINSTALL_FILES="$files" -DUNINSTALL_DIRS="$dirs" -DLICENCE="$licence")
[ -n "$version" ] && args+=(-DVERSION="$version")
rm -f "$setup"
makensis -V2 -NOCD "${args[@]}" "$script"
