# Bash completion for the Kravon administration kit: krvcre, krvprt, krvmap,
# krvdump and krvload.
#
# The same file is installed under each program's name where bash-completion
# looks for a command's completion (share/bash-completion/completions/), so
# whichever program is completed first loads it, and it sets up all five.  It
# needs nothing of bash-completion itself: sourced in a plain bash it works
# the same.
#
# What each word can be:
#   krvcre   its options (-s=FILE, -trace, -cream, -debug, -S -M -L -V -P -I
#            with their value attached), and after -s= a file name
#   krvprt   a country number, 0 to 7
#   krvmap   its options; after -o a picture's or a page's name (.png, .html,
#            .htm), after -z 1 to 32;
#            a country number, or with -t the trial worlds' sector files: the
#            files of exactly a sector file's size
#   krvdump  --secrets and one part: nations sectors ships news telegrams all
#   krvload  --replace and one document: a .json file, or - for standard input
# Folders are offered wherever file names are, to go down into.

# A world's sector file: 88 × 88 sectors of 32 bytes.
_krv_sector_file_size=247808

# The words of $1 (a list split at blanks) that begin with the current word $2.
_krv_reply_words() {
    local word
    COMPREPLY=()
    while IFS= read -r word; do
        COMPREPLY+=("$word")
    done < <(compgen -W "$1" -- "$2")
}

# The options of $1 for a current word $3 that begins with a dash, else the
# words of $2.
_krv_reply_options_or_words() {
    if [[ $3 == -* ]]; then
        _krv_reply_words "$1" "$3"
    else
        _krv_reply_words "$2" "$3"
    fi
}

# The names that begin with $1 and are folders or files for which the test
# function $2 holds.
_krv_reply_files() {
    local current=$1 wanted=$2 name
    COMPREPLY=()
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        if [[ -d $name ]] || { [[ -f $name ]] && "$wanted" "$name"; }; then
            COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$current")
}

_krv_any_file() { true; }
_krv_json_file() { [[ ${1,,} == *.json ]]; }
_krv_picture_file() { [[ ${1,,} == *.png || ${1,,} == *.html || ${1,,} == *.htm ]]; }
_krv_sector_file() {
    local size
    size=$(stat -L -c %s -- "$1" 2>/dev/null) && [[ $size == "$_krv_sector_file_size" ]]
}

_krv_countries="0 1 2 3 4 5 6 7"

# krvcre: every option carries its value in its own word, so only the word
# being completed matters.  bash splits -s=FILE at the "=", so the file name
# is a word of its own after "-s" and "=".
_krv_creator() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local before=${COMP_WORDS[COMP_CWORD-1]}
    local before_that=${COMP_WORDS[COMP_CWORD-2]}
    if [[ $current == = && $before == -s ]]; then
        _krv_reply_files "" _krv_any_file
        return
    fi
    if [[ $before == = && $before_that == -s ]]; then
        _krv_reply_files "$current" _krv_any_file
        return
    fi
    [[ $current == -* ]] || return
    _krv_reply_words "-s= -trace -cream -debug -S -M -L -V -P -I --help --version" "$current"
    # An option whose value follows in the same word goes on without a blank.
    if [[ ${#COMPREPLY[@]} -eq 1 ]]; then
        case ${COMPREPLY[0]} in
            -s= | -[SMLVPI]) compopt -o nospace 2>/dev/null ;;
        esac
    fi
}

# krvprt: its last word names the country.
_krv_printout() {
    _krv_reply_options_or_words "--help --version" "$_krv_countries" "${COMP_WORDS[COMP_CWORD]}"
}

# krvmap: the words before the current one, read as krvmap's getopt reads
# them: a group of letters (-wt), -o and -z with the value attached or as the
# next word, --html a word of its own, "--" ending the options.
_krv_map() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local trial=0 ended=0 wanted_value= i=1 k word letter
    while ((i < COMP_CWORD)); do
        word=${COMP_WORDS[i]}
        wanted_value=
        if ((ended)) || [[ $word != -?* ]]; then
            ((i++))
            continue
        fi
        if [[ $word == -- ]]; then
            ended=1
            ((i++))
            continue
        fi
        if [[ $word == --* ]]; then
            ((i++))
            continue
        fi
        for ((k = 1; k < ${#word}; k++)); do
            letter=${word:k:1}
            case $letter in
                t) trial=1 ;;
                o | z)
                    # At the end of its word the value is the next word.
                    if ((k == ${#word} - 1)); then
                        wanted_value=$letter
                        ((i++))
                    fi
                    break
                    ;;
            esac
        done
        ((i++))
    done
    # The word being completed is the value of the -o or -z before it.
    if ((i == COMP_CWORD + 1)); then
        case $wanted_value in
            o) _krv_reply_files "$current" _krv_picture_file ;;
            z) _krv_reply_words "$(echo {1..32})" "$current" ;;
        esac
        return
    fi
    if ((!ended)) && [[ $current == -* ]]; then
        _krv_reply_words "-w -o -z -t --html -- --help --version" "$current"
    elif ((trial)); then
        _krv_reply_files "$current" _krv_sector_file
    else
        _krv_reply_words "$_krv_countries" "$current"
    fi
}

# krvdump: at most one part and --secrets once, so what was given is not offered again.
_krv_dump() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local parts="nations sectors ships news telegrams all" options="--secrets --help --version" i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --secrets ]]; then
            options="--help --version"
        elif [[ " $parts " == *" $word "* ]]; then
            parts=
        fi
    done
    _krv_reply_options_or_words "$options" "$parts" "$current"
}

# krvload: one document, a .json file or "-".
_krv_load() {
    local current=${COMP_WORDS[COMP_CWORD]}
    if [[ $current == -* ]]; then
        _krv_reply_words "--replace --help --version -" "$current"
    else
        _krv_reply_files "$current" _krv_json_file
    fi
}

complete -F _krv_creator krvcre
complete -F _krv_printout krvprt
complete -F _krv_map krvmap
complete -F _krv_dump krvdump
complete -F _krv_load krvload
