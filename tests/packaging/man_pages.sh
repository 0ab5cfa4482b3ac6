#!/usr/bin/env bash
# Every built manual page renders with man -l without warnings, and names
# every subcommand and long option the programs' --help lists.
source "$(dirname "$0")/common.sh"
pages=$build/docs/man
[[ -f $pages/kwdll.3.gz ]] || skip "the manual pages were not built (scdoc is not installed)"
command -v man >/dev/null || skip "man is not installed (package man-db)"

render() { # page file -> plain text, failing on any groff warning
    local text
    text=$(MANWIDTH=100 man --warnings -l "$1" 2>"$work/warnings" | col -b) || fail "man -l $1 failed"
    [[ ! -s $work/warnings ]] || fail "man -l $1 warns: $(cat "$work/warnings")"
    grep -q '^NAME' <<<"$text" || fail "$1 has no NAME section"
    echo "$text"
}

subcommands() {
    "$1" --help | awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF { print $1 }'
}

long_options() { # program, subcommand
    "$1" "$2" --help | grep -oE -- '--[a-z][-a-z0-9]*' | sort -u | grep -vx -- '--help' || true
}

agrees_with_help() { # page, program
    local text command option
    text=$(render "$1")
    for command in $(subcommands "$2"); do
        grep -Eq "(^|[^-a-z])$command([^-a-z]|$)" <<<"$text" || fail "$(basename "$1") does not describe '$command'"
        for option in $(long_options "$2" "$command"); do
            grep -Fq -- "$option" <<<"$text" || fail "$(basename "$1") does not describe '$command $option'"
        done
    done
}

agrees_with_help "$pages/briefcase.1.gz" "$build/tools/briefcase/briefcase"
agrees_with_help "$pages/arcv.1.gz" "$build/tools/arcv/arcv"
setuprun_text=$(render "$pages/setuprun.1.gz")
for option in $("$build/bootstrap/setuprun/setuprun" --help | grep -oE -- '--[a-z]+' | sort -u); do
    grep -Fq -- "$option" <<<"$setuprun_text" || fail "setuprun.1 does not describe $option"
done
library_text=$(render "$pages/kwdll.3.gz")
for export in $(grep -oE '^ *[A-Z_]+;' "$source_dir/briefcase/kwdll.map" | tr -d ' ;'); do
    grep -q "$export(" <<<"$library_text" || fail "kwdll.3 does not describe $export"
done
sync_text=$(render "$pages/kwsync.3.gz")
for function in $(grep -oE '\bkwsync_[a-z_]+\(' "$source_dir/include/kwsync.h" | sort -u | tr -d '('); do
    grep -q "$function(" <<<"$sync_text" || fail "kwsync.3 does not describe $function"
done
echo "manual pages: ok"
