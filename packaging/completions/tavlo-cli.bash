# bash completion for tavlo-cli: commands, options, HEX files, boards.
# "--simulate-fault=" and its kind are one word: no space after the "=".
_tavlo_cli_value_follows() {
    local reply
    for reply in "${COMPREPLY[@]}"; do
        [[ $reply == *= ]] || return 0
    done
    ((${#COMPREPLY[@]} > 0)) && compopt -o nospace 2>/dev/null
    return 0
}
_tavlo_cli() {
    local cur prev words cword
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="list status version motor cut read erase write verify blank-check check"
    local globals="--device --simulate --simulate= --simulate-fault= --wait --timeout --yes -q --quiet --progress --no-progress --json --trace --help --version"
    local faults="silent no-reply busy refuse-record mismatch unplug slow no-board two-boards short-reports late-reply extra-reply short-replies"

    # "--name=value": bash splits it at "=" (in COMP_WORDBREAKS) into "--name",
    # "=" and the value, and completes the value alone; where "=" is no word
    # break, the word is whole and the reply must carry "--name=" again.
    local option="" prefix=""
    if [[ $cur == "=" && $prev == --* ]]; then
        option=$prev cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} prefix="${cur%%=*}=" cur=${cur#*=}
    fi
    case $option in
        --simulate-fault)
            COMPREPLY=($(compgen -P "$prefix" -W "$faults" -- "$cur"))
            return ;;
        --simulate)
            COMPREPLY=($(compgen -P "$prefix" -f -- "$cur"))
            return ;;
        --device)
            COMPREPLY=($(compgen -P "$prefix" -W "$(tavlo-cli list 2>/dev/null | cut -f1)" -- "$cur"))
            return ;;
        ?*)
            return ;;  # a number or a path: nothing to offer
    esac

    case $prev in
        --device)
            # The boards present, by path (the first column of `list`).
            COMPREPLY=($(compgen -W "$(tavlo-cli list 2>/dev/null | cut -f1)" -- "$cur"))
            return ;;
        -o)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --wait | --timeout | --from | --words | --steps | --tempo | --motors | --repeat)
            return ;;
    esac

    # The command typed so far, if any.
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case " $commands " in
            *" ${COMP_WORDS[i]} "*) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    local options=""
    case $command in
        "") if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$globals" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            fi
            _tavlo_cli_value_follows
            return ;;
        motor) options="--motors"
            [[ $cur != -* ]] && { COMPREPLY=($(compgen -W "on off" -- "$cur")); return; } ;;
        cut) options="--steps --tempo --motors --repeat"
            [[ $cur != -* ]] && { COMPREPLY=($(compgen -W "forward back" -- "$cur")); return; } ;;
        read) options="--from --words -o --verify" ;;
        write) options="--type-a --no-verify --no-erase" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options $globals" -- "$cur"))
        _tavlo_cli_value_follows
    elif [[ $command == write || $command == verify || $command == check ]]; then
        # HEX files, folders to reach them, and - for standard input.
        COMPREPLY=($(compgen -f -X '!*.[hH][eE][xX]' -- "$cur") $(compgen -d -- "$cur"))
        [[ -z $cur ]] && COMPREPLY+=(-)  # standard input
    fi
}
complete -F _tavlo_cli tavlo-cli
