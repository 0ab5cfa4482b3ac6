#!/usr/bin/env bash
# The completion scripts load in a plain bash and complete subcommands,
# options and paths, also when the program cannot be run.
source "$(dirname "$0")/common.sh"
completions=$source_dir/packaging/bash-completion
mkdir -p "$work/tree/sub dir" "$work/tree/subway"
touch "$work/tree/summary.txt"

# complete WORDS...: the candidates the completion function offers for the
# last word, one a line, sorted.
cat >"$work/complete.sh" <<'SH'
source "$COMPLETIONS/briefcase"
source "$COMPLETIONS/arcv"
complete -p briefcase arcv >/dev/null
words=("$@")
COMP_WORDS=("${words[@]}")
COMP_CWORD=$((${#words[@]} - 1))
COMP_LINE="${words[*]}"
COMP_POINT=${#COMP_LINE}
function=$(complete -p "$(basename "${words[0]}")" | sed -E 's/.*-F ([^ ]+).*/\1/')
"$function"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
SH
candidates() {
    PATH="$build/tools/briefcase:$build/tools/arcv:$PATH" COMPLETIONS=$completions \
        bash --norc --noprofile "$work/complete.sh" "$@"
}
expect() { # expected candidates (newline-separated), then the words
    local expected=$1 got
    shift
    got=$(candidates "$@") || fail "completing '$*' failed"
    [[ $got == "$expected" ]] || fail "completing '$*' gave
$got
expected
$expected"
}

# offers: the expected candidates are among those given (the programs may
# grow options and commands).
offers() {
    local expected=$1 got line
    shift
    got=$(candidates "$@") || fail "completing '$*' failed"
    while read -r line; do
        grep -Fxq -- "$line" <<<"$got" || fail "completing '$*' does not offer $line; it gave
$got"
    done <<<"$expected"
}

expect $'add\nadd-tree' briefcase ad
expect $'--force' briefcase add --fo
offers $'--drive\n--help\n--json' briefcase status --
offers $'--progress\n--quiet' briefcase add-tree --
offers $'--progress\n--quiet' arcv extract --
expect $'--checksum' briefcase sync --chec
expect $'--checksum' briefcase status --chec
# Paths: names with spaces stay whole; readline adds the '/' of a directory.
expect "$work/tree/sub dir"$'\n'"$work/tree/subway" briefcase count "$work/tree/su"
expect "$work/tree/sub dir"$'\n'"$work/tree/subway"$'\n'"$work/tree/summary.txt" briefcase add A: "$work/tree/su"
expect "A=$work/tree/sub dir"$'\n'"A=$work/tree/subway" briefcase --drive "A=$work/tree/su"
# The same as bash splits it at '=', and a command after such a value.
expect "$work/tree/sub dir"$'\n'"$work/tree/subway" briefcase --drive A = "$work/tree/su"
expect $'count' briefcase --drive A = /tmp cou
# The program is not runnable: the built-in list still completes, and it is
# the list the program itself gives.
expect $'return\nrmdir' "$work/no-such/briefcase" r
for program in briefcase arcv; do
    "$build/tools/$program/$program" --help >/dev/null || fail "$program --help failed"
    expect "$(candidates "$program" '')" "$work/no-such/$program" ''
done
# Top-level options, and the sides --prefer takes, also as --prefer=SIDE.
expect $'--version' briefcase --v
expect $'--version' arcv --v
expect $'briefcase\noffice' briefcase sync --prefer ''
expect $'office' briefcase sync 'A:\BC' --prefer of
expect $'briefcase' briefcase sync --prefer = b
expect $'pack' arcv pa
offers $'--chunk-size\n--compress\n--continue-kind' arcv pack --c
expect $'1\n2' arcv pack --volume-end-kind ''
echo "bash completion: ok"
