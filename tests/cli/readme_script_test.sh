#!/usr/bin/env bash
# The README's backup script, taken from the README itself and run as written on
# the simulated board: a good firmware is programmed and verified (exit 0); a bad
# one is refused before the board is touched (exit 5), the PIC as it was.
set -u
readme=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The first sh block that starts with #!/bin/sh.
awk '/^```sh$/ { getline first; inside = (first == "#!/bin/sh"); if (inside) print first; next }
     /^```$/ { if (inside) exit }
     inside' "$readme" >script.sh
grep -q 'tavlo-cli' script.sh || { echo "FAIL no script found in $readme"; exit 1; }

# tavlo-cli as the script calls it, on one simulated PIC kept in pic.hex.
mkdir bin
printf '#!/bin/sh\nexec "%s" --simulate="%s/pic.hex" "$@"\n' "$cli" "$work" >bin/tavlo-cli
chmod +x bin/tavlo-cli
export PATH="$work/bin:$PATH"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The PIC starts with a firmware of its own, which the backup keeps.
printf ':040000001122330492\n:00000001FF\n' >old.hex
tavlo-cli --yes write old.hex >/dev/null 2>&1 || fail "setup: old firmware not written"

# Bad: a record with a wrong checksum. Refused with 5, the PIC untouched.
printf ':0400000055667788FF\n:00000001FF\n' >firmware.hex
cp pic.hex before.hex
sh script.sh >out.txt 2>&1
code=$?
[ "$code" -eq 5 ] || fail "BadFirmware: exit $code, not 5: $(cat out.txt)"
cmp -s pic.hex before.hex || fail "BadFirmware: the PIC was changed"

# Good: programmed and verified, exit 0.
printf ':0400000001020304F2\n:00000001FF\n' >firmware.hex
sh script.sh >out.txt 2>&1
code=$?
[ "$code" -eq 0 ] || fail "GoodFirmware: exit $code: $(cat out.txt)"
grep -q 'firmware checksum: ' out.txt || fail "GoodFirmware: no checksum said: $(cat out.txt)"
tavlo-cli verify firmware.hex >/dev/null 2>&1 || fail "GoodFirmware: the PIC does not hold it"
exit $((failures > 0))
