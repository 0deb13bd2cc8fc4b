#!/usr/bin/env bash
# The operator's guide as one HTML page, its pictures inside it:
#   guide-html.sh GUIDE.md OUT.html
# The Markdown is converted by cmark (CommonMark); every picture the guide shows
# from its own folder is put into the page as a data: URI, so that the page
# alone, copied or opened from anywhere, shows them all. UTF-8, declared.
set -euo pipefail
md=$1
out=$2
dir=$(cd "$(dirname "$md")" && pwd)
title=$(sed -n '1s/^# *//p' "$md" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')

tmp=$out.tmp
{
  cat <<HEAD
<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>$title</title>
<style>
body { font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; font-size: 11pt;
       line-height: 1.45; max-width: 50em; margin: 1.5em auto; padding: 0 1em; color: #202020; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #c8c8c8; padding-bottom: 0.2em; margin-top: 1.8em; }
img { max-width: 100%; height: auto; border: 1px solid #c8c8c8; }
code { font-family: Consolas, "DejaVu Sans Mono", monospace; background: #f2f2f2; padding: 0 0.2em; }
pre { background: #f2f2f2; padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c8c8c8; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
</style>
</head>
<body>
HEAD
  cmark --to html "$md" | GUIDE_DIR=$dir perl -MMIME::Base64 -pe '
    s{<img src="([^"/:]+\.png)"}{
      my $path = "$ENV{GUIDE_DIR}/$1";
      open(my $in, "<:raw", $path) or die "guide-html.sh: $path: $!\n";
      local $/; my $data = <$in>; close $in;
      "<img src=\"data:image/png;base64," . encode_base64($data, "") . "\"";
    }ge'
  printf '</body>\n</html>\n'
} >"$tmp"
mv "$tmp" "$out"
