#!/usr/bin/env bash
# The bash completion offers what tavlo-cli takes: each case is a command line
# with the cursor on its last word, and words the completion must offer.
set -u
source "$1"
PATH="$(dirname "$2"):$PATH"  # the built tavlo-cli, for the boards of --device
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch firmware.hex fw.hex notes.txt

failures=0
check() {  # name, expected words, then the command line
    local name=$1 expected=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavlo_cli
    local offered=" ${COMPREPLY[*]} " word
    for word in $expected; do
        if [[ $offered != *" $word "* ]]; then
            echo "FAIL $name: '$word' not offered; offered:$offered"
            failures=$((failures + 1))
        fi
    done
}
refuse() {  # name, a word that must not be offered, then the command line
    local name=$1 word=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavlo_cli
    if [[ " ${COMPREPLY[*]} " == *" $word "* ]]; then
        echo "FAIL $name: '$word' offered"
        failures=$((failures + 1))
    fi
}

check Commands "list status version motor cut read erase write verify blank-check check" tavlo-cli ""
check CommandsAfterAGlobalOption "read write" tavlo-cli --yes ""
check CommandPrefix "blank-check" tavlo-cli bl
check GlobalOptions "--json --trace --simulate-fault= --device" tavlo-cli --
check CommandOptionsAndGlobals "--from --words -o --verify --json" tavlo-cli read -
check WriteTakesHexFiles "firmware.hex" tavlo-cli write ""
refuse WriteSkipsOtherFiles notes.txt tavlo-cli write ""
check CheckTakesHexFiles "firmware.hex" tavlo-cli check f
check MotorState "on off" tavlo-cli motor ""
check CutDirection "forward back" tavlo-cli cut ""
# Where "=" is no word break the word is whole, and so is the reply.
check FaultsUnsplit "--simulate-fault=refuse-record" tavlo-cli --simulate-fault=re
check WriteOptions "--no-erase --no-verify" tavlo-cli write --no
# bash splits "--name=value" at "=": the value is completed alone.
refuse FaultIsNoCommand status tavlo-cli --simulate-fault = s
check FaultSplitPrefix "slow silent" tavlo-cli --simulate-fault = s
check FaultRightAfterEquals "unplug slow" tavlo-cli --simulate-fault =
# Every fault the program lists in its help.
faults=$(tavlo-cli --help | sed -n '/^Faults of the simulated board/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
check EveryFaultOfTheHelp "$faults" tavlo-cli --simulate-fault =
check SimulateFileAfterSplitEquals "fw.hex" tavlo-cli --simulate = fw
refuse SimulateFileIsNoCommand "status" tavlo-cli --simulate = st
check SimulateFileUnsplit "--simulate=fw.hex" tavlo-cli --simulate=fw
check ReadOutputAnyFile "notes.txt" tavlo-cli read -o n
# Every command the program lists in its help (the Windows build's program
# does not run here: its help is the same text, read in the native build).
if [[ $2 != *.exe ]]; then
    commands=$(tavlo-cli --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
    [[ -n $commands ]] || { echo "FAIL EveryCommandOfTheHelp: no command read from --help"; failures=$((failures + 1)); }
    check EveryCommandOfTheHelp "$commands" tavlo-cli ""
fi
exit $((failures > 0))
