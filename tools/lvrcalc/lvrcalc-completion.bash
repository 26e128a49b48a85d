# Bash completion for lvrcalc. The options are read from lvrcalc --help, so that they stay those
# of the installed program; the options that take column names offer the header of the --csv
# file given before them on the line.

_lvrcalc_columns() {
    local file="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == --csv && -r ${COMP_WORDS[i + 1]} ]]; then
            file=${COMP_WORDS[i + 1]}
        fi
    done
    [[ -n $file ]] || return 0
    local header
    if [[ $(head -c 2 "$file" | od -An -tx1 | tr -d ' \n') == 1f8b ]]; then
        header=$(gzip -dc "$file" 2>/dev/null | head -n 1)
    else
        header=$(head -n 1 "$file")
    fi
    tr ',\t;' '\n\n\n' <<<"${header%$'\r'}" | tr -d '"'
}

_lvrcalc() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --csv | -o | --output | --errors)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return 0
            ;;
        --group-by | --hole | --from | --to | --select | --drop)
            local prefix=${cur%,*}
            [[ $prefix == "$cur" ]] && prefix="" || prefix+=","
            local IFS=$'\n'
            COMPREPLY=($(compgen -P "$prefix" -W "$(_lvrcalc_columns)" -- "${cur##*,}"))
            compopt -o nospace 2>/dev/null
            return 0
            ;;
        --bdl)
            COMPREPLY=($(compgen -W "missing half zero value" -- "$cur"))
            return 0
            ;;
        --odl)
            COMPREPLY=($(compgen -W "missing value" -- "$cur"))
            return 0
            ;;
    esac
    if [[ $cur == -* ]]; then
        local options
        options=$("${COMP_WORDS[0]}" --help 2>/dev/null | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' \
            | tr -d ' ,' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}

complete -F _lvrcalc lvrcalc
