#!/usr/bin/env bash
# The templated systemd units that the package installs, zubkimport@.service,
# zubkimport@.timer and zubkimport-check@.service, with an instance's settings from the example
# zubkimport-instance.conf:
#
#   verify    systemd-analyze verify accepts the units (exit code 77, a skip that ctest shows,
#             where systemd-analyze is not installed)
#   security  systemd-analyze security rates the service 3.5 or less (77 where it cannot run)
#   check     the check unit is the service with --check, and nothing else differs
#   run       the service's ExecStart=, expanded from the instance's settings as systemd expands
#             it, runs zubkimport --job with the bookings file and the archive folder of the
#             settings and ZUBK_JOB_OPTIONS, against the private server (ZUBK_TESTDB_STATE); the
#             job archives the bookings file; the check unit's ExecStart= checks the same set-up
#
# Usage: test_systemd_template.sh CASE EXAMPLES_DIR DOCS_DIR ZUBKIMPORT
set -euo pipefail

readonly case_name=$1 program=$4
examples=$(cd "$2" && pwd)
docs=$(cd "$3" && pwd)
readonly examples docs
readonly service=$examples/zubkimport@.service timer=$examples/zubkimport@.timer
readonly check_unit=$examples/zubkimport-check@.service
readonly settings=$examples/zubkimport-instance.conf

work=$(mktemp -d /tmp/zubktemplate.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The value of KEY= in the unit's [Service] section (the only section with ExecStart= etc.).
unit_value() {
    sed -n "s/^$2=//p" "$1"
}

# The program named in the service's ExecStart=, which systemd looks up in /usr/local/bin,
# /usr/bin, ...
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
    expect "ExecStart= runs the job in the program itself" same "$(exec_start_program)" zubkimport
    # verify looks for ExecStart='s program and Documentation='s manual pages on this machine:
    # the program of the build stands where systemd would find the installed one.
    mkdir -p "$work/units" "$work/man/man1"
    local unit
    for unit in "$service" "$check_unit"; do
        sed "s|^ExecStart=zubkimport |ExecStart=$program |" "$unit" >"$work/units/${unit##*/}"
    done
    cp "$timer" "$work/units/"
    cp "$docs/zubkimport.1" "$docs/zubkimport-job.1" "$work/man/man1/"
    local output status=0
    output=$(cd "$work/units" && MANPATH=$work/man systemd-analyze verify \
        "$work/units/zubkimport@.service" "$work/units/zubkimport@.timer" \
        "$work/units/zubkimport-check@.service" 2>&1) || status=$?
    expect "systemd-analyze verify accepts the templated units" same "$status" 0
    expect "and has nothing to say about them" same "$output" ""
    expect "the settings come from /etc/zubkimport/<instance>.conf" \
        same "$(unit_value "$service" EnvironmentFile)" "/etc/zubkimport/%i.conf"
}

# The exposure that systemd-analyze security gives the service, as an operator sees it once the
# package is installed: 3.5 or less.
case_security() {
    if ! command -v systemd-analyze >/dev/null 2>&1 ||
        ! systemd-analyze security --help 2>/dev/null | grep -q -- --offline; then
        echo "systemd-analyze security --offline is not available here: not rated"
        exit 77
    fi
    mkdir -p "$work/units"
    cp "$service" "$work/units/"
    local output score
    output=$(systemd-analyze security --offline=true "$work/units/zubkimport@.service" 2>&1) ||
        true
    score=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$output")
    echo "exposure of zubkimport@.service: ${score:-none}"
    expect "systemd-analyze rated the unit" test -n "$score"
    expect "the exposure is 3.5 or less" awk -v s="${score:-99}" 'BEGIN { exit !(s <= 3.5) }'
    # The time limit of the job's own lies well below systemd's.
    local own
    own=$(sed -n 's/^Environment=ZUBK_TIME_LIMIT=//p' "$service")
    expect "the job's own time limit is below TimeoutStartSec= (30 min) less TimeoutStopSec=" \
        test "${own:-0}" -gt 0 -a "${own:-99999}" -le $((28 * 60))
}

# The check unit runs the job's check with everything else as the service runs the job.
case_check() {
    local differences
    differences=$(diff <(sed -n '/^\[Service\]/,$p' "$service") \
        <(sed -n '/^\[Service\]/,$p' "$check_unit") | grep '^[<>]' || true)
    expect "only ExecStart= differs, by --check" same "$differences" \
        "< $(grep '^ExecStart=' "$service")"$'\n'"> $(grep '^ExecStart=' "$service" | sed 's/--job /--job --check /')"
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

# expand_exec_start UNIT: ExecStart='s words as systemd makes them from the environment: ${NAME} is
# one word, $NAME as a word of its own is split at blanks (no word when empty).
expand_exec_start() {
    local word
    local -a words
    read -ra words <<<"$(unit_value "$1" ExecStart)"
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
    : "${ZUBK_TESTDB_STATE:?is not set: run this test through ctest}"
    # shellcheck source=/dev/null
    . "$ZUBK_TESTDB_STATE"
    export ODBCINI LC_ALL=C
    seed_tables
    # The instance's settings: the example with the folders moved into the scratch folder and
    # one extra option for the job, as an operator would set it.
    mkdir -p "$work/etc" "$work/bin" "$work/srv/zubk/in"
    sed "s|/srv/zubk|$work/srv/zubk|g; s|^#ZUBK_JOB_OPTIONS=.*|ZUBK_JOB_OPTIONS=-t Pforte  -s VEXLO99P|" \
        "$settings" >"$work/etc/nightly.conf"
    ln -s "$program" "$work/bin/zubkimport"
    printf '%s\r\n' "1;MAIN;" "1;LOGIN;$ZUBK_TESTDB_USER" "2;MAIN;" "2;PASS;$ZUBK_TESTDB_PASSWORD" \
        "3;MAIN;" "3;DATABASE;zubk_oracle" "4;MAIN;" "4;DB_SYSTEM;ORACLE" \
        >"$work/srv/zubk/in/VEXLO00P.TXT"
    printf '%s' "010126083000001011234567890123451" >"$work/srv/zubk/in/zutctrl.vexlo62p.txt"

    local -a command check
    mapfile -t check < <(load_environment_file "$work/etc/nightly.conf" &&
        expand_exec_start "$check_unit")
    local status=0
    (cd / && PATH=$work/bin:$PATH && "${check[@]}") >"$work/check" 2>&1 || status=$?
    expect "the check unit's command checks the set-up: exit code 0" same "$status" 0
    expect "and imports nothing" matches "$(<"$work/check")" "Pruefung bestanden: .*nichts uebernommen"

    mapfile -t command < <(load_environment_file "$work/etc/nightly.conf" &&
        expand_exec_start "$service")
    status=0
    (cd / && PATH=$work/bin:$PATH && "${command[@]}") >"$work/out" 2>"$work/err" || status=$?
    expect "the job runs and ends with exit code 0" same "$status" 0
    expect "the rows carry the terminal of ZUBK_JOB_OPTIONS" same \
        "$(sql 'SELECT ZpkTrm FROM qxs402zpk')" \
        Pforte
    expect "the bookings file left its folder" test ! -e "$work/srv/zubk/in/zutctrl.vexlo62p.txt"
    local archived
    archived=$(find "$work/srv/zubk/archive" -name 'zutctrl.vexlo62p.txt.*' 2>/dev/null | wc -l)
    expect "and is in ZUBK_ARCHIVE" same "$archived" 1
    # shellcheck disable=SC2154 # checks.sh counts them
    [[ $failures == 0 ]] || cat "$work/err"
}

case $case_name in
verify | security | check | run) "case_$case_name" ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
finish
