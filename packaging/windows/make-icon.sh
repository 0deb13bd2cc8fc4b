#!/usr/bin/env bash
# packaging/windows/tavlo.ico, the Windows icon of tavlo.exe, from the desktop's
# PNG icons (packaging/icons/, drawn by tools/render_icons from the window's own
# drawing): one image for each size Windows asks for, 16 to 256 pixels, 32-bit
# with transparency. Run again after render_icons, and commit the result:
#   bash packaging/windows/make-icon.sh
# Needs ImageMagick (convert).
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=(16 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
  pngs+=("packaging/icons/${size}x${size}/tavlo.png")
done
convert "${pngs[@]}" packaging/windows/tavlo.ico
identify packaging/windows/tavlo.ico
