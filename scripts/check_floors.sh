#!/usr/bin/env bash
# Checks every tracked C and C++ file's quoted includes against the table of
# floors (scripts/floors.txt): a file may include its own folder and the folders
# its row names. Fails on any other include, on a folder with no row, and on a
# table whose rows make a loop.
set -euo pipefail
cd "$(dirname "$0")/.."
table=scripts/floors.txt

declare -A allowed
edges=""
while IFS= read -r line; do
  line=${line%%#*}
  [[ -z ${line//[[:space:]]/} ]] && continue
  folder=${line%%:*}
  read -ra uses <<<"${line#*:}"
  allowed[$folder]=" ${uses[*]} "
  edges+="$folder $folder"$'\n'
  for used in "${uses[@]}"; do
    [[ $used == '*' ]] || edges+="$folder $used"$'\n'
  done
done <"$table"

if ! printf '%s' "$edges" | tsort >/dev/null 2>&1; then
  echo "check_floors: $table: its rows make a loop" >&2
  printf '%s' "$edges" | tsort 2>&1 >/dev/null | sed 's/^/  /' >&2
  exit 1
fi

# The folder an include names: the first part of its path, read from the root
# (or from tests/, which the tests and benchmarks also include from).
target_of() {
  local from=$1 path=$2
  if [[ $path != */* ]]; then
    echo "$from"
  elif [[ -e $path || -e $path.in ]]; then
    echo "${path%%/*}"
  elif [[ -e tests/$path ]]; then
    echo tests
  else
    echo "${path%%/*}"
  fi
}

faults=0
while IFS= read -r -d '' file; do
  [[ $file == */* ]] || continue
  from=${file%%/*}
  if [[ -z ${allowed[$from]+set} ]]; then
    echo "check_floors: $file: the folder $from/ has no row in $table" >&2
    faults=$((faults + 1))
    continue
  fi
  [[ ${allowed[$from]} == *' * '* ]] && continue
  while IFS= read -r hit; do
    number=${hit%%:*}
    path=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"$hit")
    to=$(target_of "$from" "$path")
    if [[ $to != "$from" && ${allowed[$from]} != *" $to "* ]]; then
      echo "check_floors: $file:$number: includes $path, but $from/ may not include $to/" >&2
      faults=$((faults + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files -z '*.c' '*.cpp' '*.h' '*.hpp')

if ((faults)); then
  echo "check_floors: $faults include(s) outside the table" >&2
  exit 1
fi
echo "check_floors: every include keeps to $table"
