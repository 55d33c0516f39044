#!/usr/bin/env bash
# The templated systemd units that the package installs, zubkimport@.service and
# zubkimport@.timer, with an instance's settings from the example zubkimport-instance.conf:
#
#   verify  systemd-analyze verify accepts both units (exit code 77, a skip that ctest shows,
#           where systemd-analyze is not installed)
#   run     the service's ExecStart=, expanded from the instance's settings as systemd expands
#           it, runs the job with the bookings file and the archive folder of the settings and
#           passes ZUBK_JOB_OPTIONS on; a stand-in plays zubkimport and ends with exit code 0,
#           after which the job archives the bookings file
#
# Usage: test_systemd_template.sh CASE EXAMPLES_DIR DOCS_DIR
set -euo pipefail

readonly case_name=$1
examples=$(cd "$2" && pwd)
docs=$(cd "$3" && pwd)
readonly examples docs
readonly service=$examples/zubkimport@.service timer=$examples/zubkimport@.timer
readonly settings=$examples/zubkimport-instance.conf

work=$(mktemp -d /tmp/zubktemplate.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The value of KEY= in the unit's [Service] section (the only section with ExecStart= etc.).
unit_value() {
    sed -n "s/^$2=//p" "$1"
}

# The program named in ExecStart=, which systemd looks up in /usr/local/bin, /usr/bin, ...
exec_start_program() {
    local -a words
    read -ra words <<<"$(unit_value "$service" ExecStart)"
    printf '%s\n' "${words[0]}"
}

case_verify() {
    if ! command -v systemd-analyze >/dev/null 2>&1; then
        echo "systemd-analyze is not installed (package systemd): the units are not verified"
        exit 77
    fi
    expect "ExecStart= names the installed job by its name" same "$(exec_start_program)" \
        zubkimport-job
    # verify looks for ExecStart='s program and Documentation='s manual pages on this machine:
    # the job from the sources stands where systemd would find the installed one.
    mkdir -p "$work/units" "$work/man/man1"
    sed "s|^ExecStart=zubkimport-job |ExecStart=$examples/zubkimport-job |" "$service" \
        >"$work/units/zubkimport@.service"
    cp "$timer" "$work/units/"
    cp "$docs/zubkimport.1" "$docs/zubkimport-job.1" "$work/man/man1/"
    local output status=0
    output=$(cd "$work/units" && MANPATH=$work/man systemd-analyze verify \
        "$work/units/zubkimport@.service" "$work/units/zubkimport@.timer" 2>&1) || status=$?
    expect "systemd-analyze verify accepts the templated units" same "$status" 0
    expect "and has nothing to say about them" same "$output" ""
    expect "the settings come from /etc/zubkimport/<instance>.conf" \
        same "$(unit_value "$service" EnvironmentFile)" "/etc/zubkimport/%i.conf"
}

# load_environment_file FILE: KEY=value lines as systemd's EnvironmentFile= reads them (the
# value is the rest of the line, blanks and all; lines starting with # or ; are comments), into
# this shell's exported variables.
load_environment_file() {
    local line
    while IFS= read -r line || [[ -n $line ]]; do
        [[ $line =~ ^[[:space:]]*([#\;]|$) ]] && continue
        [[ $line =~ ^([A-Za-z_][A-Za-z0-9_]*)=(.*)$ ]] || {
            echo "not KEY=value: $line" >&2
            return 1
        }
        export "${BASH_REMATCH[1]}=${BASH_REMATCH[2]}"
    done <"$1"
}

# expand_exec_start: ExecStart='s words as systemd makes them from the environment: ${NAME} is
# one word, $NAME as a word of its own is split at blanks (no word when empty).
expand_exec_start() {
    local word
    local -a words
    read -ra words <<<"$(unit_value "$service" ExecStart)"
    for word in "${words[@]}"; do
        if [[ $word =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
            printf '%s\n' "${!BASH_REMATCH[1]-}"
        elif [[ $word =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
            local -a parts
            read -ra parts <<<"${!BASH_REMATCH[1]-}"
            ((${#parts[@]} == 0)) || printf '%s\n' "${parts[@]}"
        else
            printf '%s\n' "$word"
        fi
    done
}

case_run() {
    # The instance's settings: the example with the folders moved into the scratch folder and
    # one extra option for the job, as an operator would set it.
    mkdir -p "$work/etc" "$work/bin" "$work/srv/zubk/in"
    sed "s|/srv/zubk|$work/srv/zubk|g; s|^#ZUBK_JOB_OPTIONS=.*|ZUBK_JOB_OPTIONS=-t Pforte  -s VEXLO99P|" \
        "$settings" >"$work/etc/nightly.conf"
    cp "$examples/zubkimport-job" "$work/bin/"
    # The stand-in that the job's own tests use: it writes the report of a clean run and
    # notes the arguments it got (without --report).
    cp "$(dirname "$0")/stub-zubkimport" "$work/bin/zubkimport"
    chmod +x "$work/bin/zubkimport"
    export STUB_CALLS=$work/arguments
    printf '%s\r\n' "1;MAIN;" "1;LOGIN;zubk" >"$work/srv/zubk/in/VEXLO00P.TXT"
    printf '%s' "010126083000001011211234567890123" >"$work/srv/zubk/in/zutctrl.vexlo62p.txt"

    local -a command
    mapfile -t command < <(load_environment_file "$work/etc/nightly.conf" && expand_exec_start)
    local status=0
    (cd / && PATH=$work/bin:$PATH && "${command[@]}") >"$work/out" 2>"$work/err" || status=$?
    expect "the job runs and ends with the program's exit code 0" same "$status" 0
    expect "zubkimport got the section and terminal of ZUBK_JOB_OPTIONS and ZUBK_INPUT" \
        same "$(cat "$work/arguments" 2>/dev/null)" \
        "VEXLO99P Pforte $work/srv/zubk/in/zutctrl.vexlo62p.txt"
    expect "the bookings file left its folder" test ! -e "$work/srv/zubk/in/zutctrl.vexlo62p.txt"
    local archived
    archived=$(find "$work/srv/zubk/archive" -name 'zutctrl.vexlo62p.txt.*' 2>/dev/null | wc -l)
    expect "and is in ZUBK_ARCHIVE" same "$archived" 1
    [[ $failures == 0 ]] || cat "$work/err"
}

case $case_name in
verify | run) "case_$case_name" ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
finish
