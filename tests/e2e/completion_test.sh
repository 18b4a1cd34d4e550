#!/usr/bin/env bash
# tml's bash completion as bash-completion loads it: `complete -p tml` names its function
# once the file is sourced; completing `tml ex` gives export, a report's kinds, a
# command's options and the vehicles of the home named by --home.
source "$(dirname "$0")/lib.sh"

home=$E2E_TMP/home-tml
e2e_make_vehicle_home "$home"

# Completions of a command line whose last word is being typed, one a line.
complete_line() {
    local line=$1
    bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        complete -p tml >/dev/null || { echo "complete -p tml: no completion" >&2; exit 1; }
        read -r -a COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        _tml tml "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$TML_SOURCE_DIR/launcher/completion/tml" "$line"
}

expect_completions() {  # line, the completions expected (blank separated, sorted)
    local got
    got=$(PATH="$TML_BIN_DIR:$PATH" complete_line "$1" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$2" ] || e2e_fatal "completing '$1' gave '$got' instead of '$2'"
}

bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion; source "$1"; complete -p tml' _ \
    "$TML_SOURCE_DIR/launcher/completion/tml" | grep -q -- '-F _tml tml' || e2e_fatal "complete -p tml names no _tml"

expect_completions "tml ex" "export"
expect_completions "tml c" "chart check"
expect_completions "tml report f" "fuel"
expect_completions "tml export t" "tires travel"
expect_completions "tml add " "fuel maintenance reminder trip"
expect_completions "tml stats --j" "--json"
expect_completions "tml due --q" "--quiet"
expect_completions "tml import --format f" "fuelio fuelly"
# The choices of an option come from the command's own help.
expect_completions "tml export fuel --units " "metric uk us"
expect_completions "tml import x.csv --units " "metric us"
expect_completions "tml import x.csv --date-order d" "dmy"
expect_completions "tml report fuel --loans " "all not only"
expect_completions "tml add maintenance --loan n" "none not-counted"
expect_completions "tml --home $home --vehicle " "VAN-2"
expect_completions "tml --home $home report fuel --vehicle V" "VAN-2"
echo "completion: passed"
