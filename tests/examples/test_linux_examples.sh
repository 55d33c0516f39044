#!/usr/bin/env bash
# The Linux scheduling examples in examples/, run as an operator would set them up. The job acts
# on zubkimport's run report: the outcome table and the faults around it (a stop, a file that
# grows, an archive that cannot be written, refusals night after night) are played by a
# stand-in program (stub-zubkimport beside this script) without a server; the real zubkimport
# runs against the private MariaDB server of the tests for the job, the command of the crontab
# line and the systemd service's ExecStart=. The systemd units are also checked with
# systemd-analyze verify where that program exists.
#
# Usage: test_linux_examples.sh CASE ZUBKIMPORT EXAMPLES_DIR DOCS_DIR
#   CASE with the stand-in: outcomes | held-file | refused-nights | archive-unwritable
#         | growing-file | missing-program | stopped | cron-exit-code | systemd-verify
#   CASE with zubkimport and the server (ZUBK_TESTDB_STATE, the testdb ctest fixture):
#         imported | rejected | skip-existing | refused | no-settings | unreadable | no-input
#         | cron | systemd-service
set -euo pipefail

readonly case_name=$1 program=$2 examples=$3 docs=$4

work=$(mktemp -d /tmp/zubkexamples.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# --- The private server ---------------------------------------------------------------------

use_server() {
    : "${ZUBK_TESTDB_STATE:?is not set: run this test through ctest}"
    # shellcheck source=/dev/null
    . "$ZUBK_TESTDB_STATE"
    export ODBCINI LC_ALL=C
    sql "DELETE FROM qxs402zpk; DELETE FROM qxs405zzs;
         INSERT INTO qxs405zzs VALUES ('121', 42), ('771', 7), ('771', 7);"
}

sql() {
    mariadb --no-defaults -S "$ZUBK_TESTDB_SOCKET" -u root --batch --raw --skip-column-names \
        qxsystem -e "$1"
}

# The identifiers (ZpkAsw) of the rows that arrived, in running-number order, one a line.
rows() {
    sql "SELECT ZpkAsw FROM qxs402zpk ORDER BY ZpkLfd"
}

# --- Files as the terminal's export leaves them ----------------------------------------------

# settings_file FOLDER [EXTRA_KEY VALUE]: the parameter file for the server's Oracle-mode data
# source, with Windows line ends.
settings_file() {
    local folder=$1
    mkdir -p "$folder"
    {
        printf '%s\r\n' "1;MAIN;" "1;LOGIN;$ZUBK_TESTDB_USER" "2;MAIN;" \
            "2;PASS;$ZUBK_TESTDB_PASSWORD" "3;MAIN;" "3;DATABASE;zubk_oracle" \
            "4;MAIN;" "4;DB_SYSTEM;ORACLE"
        if (($# == 3)); then
            printf '%s\r\n' "5;MAIN;" "5;$2;$3"
        fi
    } >"$folder/VEXLO00P.TXT"
}

# record LFD LES CODE IDENTIFIER: one 33-byte booking of 01.02.26, 03:04:05.
record() {
    printf '010226030405%s%s%s%-13s%s' "$1" "$2" "${3:0:2}" "$4" "${3:2:1}"
}

# The programs where an operator installs them: zubkimport from the build, the job from
# examples/.
install_programs() {
    mkdir -p "$work/bin"
    ln -s "$program" "$work/bin/zubkimport"
    ln -s "$examples/zubkimport-job" "$work/bin/zubkimport-job"
    export PATH=$work/bin:$PATH
}

# job ARGUMENT...: runs the job from the test's folder; sets status, out and err.
job() {
    status=0
    (cd "$work" && zubkimport-job "$@") >"$work/out" 2>"$work/err" || status=$?
    out=$(<"$work/out")
    err=$(<"$work/err")
}

# archived_copy FOLDER NAME [SUFFIX_PATTERN]: the one archived copy of a file, named
# NAME.YYYYmmdd-HHMMSS and the suffix; fails unless there is exactly one.
archived_copy() {
    local copies=("$1"/"$2".*)
    ((${#copies[@]} == 1)) && [[ -e ${copies[0]} ]] || return 1
    matches "${copies[0]##*/}" "^$2\\.[0-9]{8}-[0-9]{6}${3:-}\$" >&2 || return 1
    printf '%s\n' "${copies[0]}"
}

# --- Helpers of the job's cases ----------------------------------------------------------------

stub=$(cd "$(dirname "$0")" && pwd)/stub-zubkimport
readonly stub

# Alerts that ZUBK_ALERT_COMMAND receives are kept one a line in $ALERTS.
alert_command() {
    cat >"$work/alert-command" <<'END_OF_ALERT_COMMAND'
#!/bin/sh
printf '%s\n' "$1" >>"$ALERTS"
END_OF_ALERT_COMMAND
    chmod +x "$work/alert-command"
    export ZUBK_ALERT_COMMAND=$work/alert-command
}

# alerts_of FOLDER: what the alert command received, or nothing.
alerts_of() {
    [[ ! -e $1/alerts ]] || cat "$1/alerts"
}

# The report's folder under TMPDIR is gone after every run.
expect_report_removed() {
    expect "$1: the report's temporary folder is removed" \
        same "$(find "$2/tmp" -mindepth 1 2>/dev/null)" ""
}

# bookings_file FOLDER: two bookings in FOLDER/in/bookings.txt; prints their bytes.
bookings_file() {
    mkdir -p "$1/in" "$1/tmp"
    local bookings
    bookings=$(record 001 01 121 first)$(record 002 02 771 second)
    printf '%s' "$bookings" >"$1/in/bookings.txt"
    printf '%s' "$bookings"
}

# stub_job FOLDER [VAR=VALUE...] -- [JOB_OPTION...]: the job with the stand-in program as
# zubkimport, in FOLDER, on FOLDER/in/bookings.txt; sets status, out and err.
stub_job() {
    local folder=$1
    shift
    local -a variables=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        variables+=("$1")
        shift
    done
    (($# == 0)) || shift
    status=0
    (cd "$folder" && env ALERTS="$folder/alerts" TMPDIR="$folder/tmp" "${variables[@]}" \
        "$examples/zubkimport-job" -p "$stub" -a "$folder/archive" "$@" "$folder/in/bookings.txt") \
        >"$folder/out" 2>"$folder/err" || status=$?
    out=$(<"$folder/out")
    err=$(<"$folder/err")
}

# outcome NAME STATUS FATE ALERT [VAR=VALUE...]: one row of the outcome table. The stand-in
# plays the outcome that the variables describe; the job must end with STATUS, leave the input
# FATE (archived | left | held) and alert with a text matching ALERT, or only log ("-").
outcome() {
    local name=$1 want_status=$2 fate=$3 want_alert=$4
    shift 4
    local folder=$work/$name bookings input copy alerts
    bookings=$(bookings_file "$folder")
    input=$folder/in/bookings.txt
    stub_job "$folder" "$@"
    alerts=$(alerts_of "$folder")

    expect "$name: the job ends with $want_status" same "$status" "$want_status"
    case $fate in
    archived)
        copy=$(archived_copy "$folder/archive" bookings.txt) || copy=
        expect "$name: the input is archived" test -n "$copy" -a ! -e "$input"
        expect "$name: the archived file is the input" same "$(cat "$copy" 2>/dev/null)" "$bookings"
        ;;
    left | held)
        expect "$name: the input stays, unchanged" same "$(cat "$input" 2>/dev/null)" "$bookings"
        expect "$name: nothing is archived" test ! -e "$folder/archive"
        ;;
    esac
    if [[ $fate == held ]]; then
        expect "$name: the input is held" test -s "$input.held"
    else
        expect "$name: the input is not held" test ! -e "$input.held"
    fi
    if [[ $want_alert == - ]]; then
        expect "$name: nobody is alerted" same "$alerts" ""
        if [[ $fate != archived ]]; then
            expect "$name: a warning is logged" \
                matches "$err" "^zubkimport-job: not every record of $input was imported"
        fi
    else
        expect "$name: one alert" same "$(wc -l <<<"$alerts")" 1
        expect "$name: the alert says why" matches "$alerts" "$want_alert"
        expect "$name: the alert is on standard error too" \
            same "$(tail -n 1 <<<"$err")" "zubkimport-job: $alerts"
    fi
    expect_report_removed "$name" "$folder"
}

# --- Cases with the stand-in: every outcome the job acts on --------------------------------------

case_outcomes() {
    alert_command
    local reason
    outcome exit-0 0 archived -
    outcome exit-0-reject-file-not-matching 0 archived 'reject file .* does not hold this run' \
        STUB_REJECT_FILE_OK=no

    # SKIP_EXISTING YES: the file stays for the next run; a person only where one is needed.
    outcome exit-2-skip 2 left - STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_REFUSED=1
    outcome exit-2-skip-malformed 2 left '1 malformed records.*stays for the next run' \
        STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_MALFORMED=1
    outcome exit-2-skip-reject-file-not-matching 2 left 'does not hold this run' \
        STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_REFUSED=1 STUB_REJECT_FILE_OK=no
    for reason in interrupted server_unreachable no_answer; do
        outcome "exit-4-$reason-skip" 4 left - STUB_EXIT=4 STUB_SKIP_EXISTING=yes \
            STUB_STOP_REASON=$reason STUB_NOT_ATTEMPTED=1 STUB_STATEMENTS=1
    done
    outcome exit-4-login_refused-skip 4 left 'refused the login.*stays for the next run' \
        STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=login_refused STUB_STATEMENTS=0
    outcome exit-4-not_set_up-skip 4 left 'not set up' \
        STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=not_set_up STUB_STATEMENTS=0
    outcome exit-4-too_many_failures-skip 4 left 'MAX_FAILURES' \
        STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=too_many_failures
    outcome exit-3-skip 3 left 'exit code 3 \(input_unreadable\)' \
        STUB_EXIT=3 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=input_unreadable STUB_STATEMENTS=0
    outcome exit-5-skip 5 left 'exit code 5 \(settings\)' \
        STUB_EXIT=5 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=settings STUB_STATEMENTS=0

    # SKIP_EXISTING NO: anything but 0 holds the file, with an alert.
    outcome exit-2-held 2 held 'not every record was imported.*is held' \
        STUB_EXIT=2 STUB_REFUSED=1 STUB_REJECT="$(record 002 02 771 second)"
    for reason in interrupted server_unreachable no_answer login_refused not_set_up \
        too_many_failures; do
        outcome "exit-4-$reason-held" 4 held "stop reason $reason.*is held" \
            STUB_EXIT=4 STUB_STOP_REASON=$reason STUB_IN_DOUBT=1
    done
    outcome exit-1-held 1 held 'exit code 1 \(arguments\)' \
        STUB_EXIT=1 STUB_STOP_REASON=arguments STUB_STATEMENTS=0
    outcome exit-3-held 3 held 'exit code 3 \(unexpected_error\)' \
        STUB_EXIT=3 STUB_STOP_REASON=unexpected_error
    outcome exit-9-held 9 held 'exit code 9' STUB_EXIT=9 STUB_STOP_REASON=unexpected_error

    # A file that changed during the run: never archived, never replaced.
    outcome changed-exit-0-skip 0 left 'changed during the run.*stays for the next run' \
        STUB_INPUT_CHANGED=yes STUB_SKIP_EXISTING=yes
    outcome changed-exit-0-held 0 held 'changed during the run.*is held' STUB_INPUT_CHANGED=yes
    outcome changed-exit-2-skip 2 left 'changed during the run' \
        STUB_EXIT=2 STUB_INPUT_CHANGED=yes STUB_SKIP_EXISTING=yes
    outcome changed-exit-2-held 2 held 'changed during the run.*is held' \
        STUB_EXIT=2 STUB_INPUT_CHANGED=yes
    outcome changed-exit-4-skip 4 left 'changed during the run' \
        STUB_EXIT=4 STUB_STOP_REASON=interrupted STUB_INPUT_CHANGED=yes STUB_SKIP_EXISTING=yes
    outcome changed-exit-4-held 4 held 'changed during the run.*is held' \
        STUB_EXIT=4 STUB_STOP_REASON=interrupted STUB_INPUT_CHANGED=yes

    # No usable report: the outcome is unknown, so nothing is archived.
    outcome no-report-exit-0 3 held 'exit code 0, and it wrote no report.*unknown.*is held.*exit code 3' \
        STUB_REPORT=none
    outcome no-report-exit-4 4 held 'wrote no report.*is held' STUB_EXIT=4 STUB_REPORT=none
    outcome killed 137 held 'exit code 137, and it wrote no report' STUB_KILL=1
    outcome report-cut-short 4 held 'report is incomplete.*is held' \
        STUB_EXIT=4 STUB_REPORT=garbage
    outcome report-of-another-exit-code-skip 3 left 'report says exit code 4.*stays for the next run' \
        STUB_REPORT_EXIT=4 STUB_SKIP_EXISTING=yes
    outcome report-of-another-exit-code 2 held 'report says exit code 0.*is held' \
        STUB_EXIT=2 STUB_REPORT_EXIT=0
}

# What the held file tells the operator, from the report; and that the job never reads the
# parameter file itself (one named vexlo00p.txt with a REJECT_FILE changes nothing).
case_held_file() {
    alert_command
    local folder=$work/held bookings input reject held_text
    bookings=$(bookings_file "$folder")
    input=$folder/in/bookings.txt
    reject=$(record 002 02 771 second)
    printf '%s\r\n' "1;MAIN;" "1;REJECT_FILE;bookings.rej" >"$folder/in/vexlo00p.txt"
    printf 'an old reject file' >"$folder/in/bookings.rej"

    stub_job "$folder" STUB_EXIT=4 STUB_STOP_REASON=server_unreachable STUB_REJECT="$reject" \
        STUB_IN_DOUBT=1 STUB_NOT_ATTEMPTED=1 STUB_STATEMENTS=1
    held_text=$(cat "$input.held" 2>/dev/null)
    expect "a stopped run: exit code 4" same "$status" 4
    expect "the input is not replaced by any reject file" same "$(cat "$input")" "$bookings"
    expect "the report's reject file stays where it is" same "$(cat "$input.rej")" "$reject"
    expect "the parameter file's REJECT_FILE is not touched" \
        same "$(cat "$folder/in/bookings.rej")" "an old reject file"
    expect "the held file names the report's reject file" \
        matches "$held_text" $'\nreject file: '"$input.rej"' \(1 records\)'$'\n'
    expect "the held file gives the counts" matches "$held_text" \
        'exit code 4, stop reason server_unreachable; 2 records, 1 statements sent, 0 refused, 0 malformed, 1 not attempted, 1 in doubt'
    expect "the held file says to look up the records in doubt first" \
        matches "$held_text" $'\nTo go on: 1\\. look up every record reported as "vielleicht doch uebernommen" \\(in doubt\\) in the table'

    # While it is held, the job does not run the program again.
    : >"$folder/calls"
    stub_job "$folder" STUB_CALLS="$folder/calls"
    expect "a held input: exit code 2" same "$status" 2
    expect "zubkimport did not run" same "$(cat "$folder/calls")" ""
    expect "the second alert says it is held" \
        matches "$(tail -n 1 "$folder/alerts")" "^$input is held after an earlier run \\([-0-9]{10} [:0-9]{8}: "

    # A run that sent no statement: the held file says that deleting it is enough.
    folder=$work/held-nothing-sent
    bookings_file "$folder" >/dev/null
    stub_job "$folder" STUB_EXIT=4 STUB_STOP_REASON=login_refused STUB_STATEMENTS=0
    expect "nothing sent: the held file says that deleting it is enough" \
        matches "$(cat "$folder/in/bookings.txt.held")" "No statement was sent: .* Mend the cause, then delete this file"
}

# Refused records: a warning the first night, an alert the second night in a row; a night
# without refusals starts again from nothing, a stopped night does not count as one.
case_refused_nights() {
    alert_command
    local folder=$work/nights input
    bookings_file "$folder" >/dev/null
    input=$folder/in/bookings.txt
    local -a refusing=(STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_REFUSED=3)

    stub_job "$folder" "${refusing[@]}"
    expect "night 1: exit code 2" same "$status" 2
    expect "night 1: a warning, no alert" same "$(alerts_of "$folder")" ""
    expect "night 1: the count is kept" same "$(cat "$input.refused" 2>/dev/null)" 3

    stub_job "$folder" STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=server_unreachable
    expect "night 2 stopped before the records: no alert" same "$(alerts_of "$folder")" ""
    expect "night 2 stopped: the count stays" same "$(cat "$input.refused" 2>/dev/null)" 3

    stub_job "$folder" "${refusing[@]}"
    expect "night 3: refused again, an alert" matches "$(alerts_of "$folder")" \
        '^3 records refused by the database, the second night in a row \(last night 3\)'
    expect "night 3: the file still stays for the next run" test ! -e "$input.held"

    stub_job "$folder" STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_MALFORMED=1
    expect "night 4 without refusals: the count is removed" test ! -e "$input.refused"
    stub_job "$folder" "${refusing[@]}"
    expect "night 5: refused after a night without: no new alert of refusals" \
        same "$(grep -c 'refused by the database' "$folder/alerts")" 1

    stub_job "$folder"
    expect "night 6: imported, archived, the count is gone" \
        test ! -e "$input" -a ! -e "$input.refused"
}

# The archive folder cannot be written: the imported file is held, so that the next run does
# not import it again, and the job ends with 3.
case_archive_unwritable() {
    alert_command
    local folder=$work/archive-unwritable bookings input
    bookings=$(bookings_file "$folder")
    input=$folder/in/bookings.txt
    # A file where the folder should be: root may write anywhere, but no folder can be made.
    printf 'not a folder' >"$folder/archive"

    stub_job "$folder"
    expect "the job could not do its part: exit code 3" same "$status" 3
    expect "the input stays" same "$(cat "$input")" "$bookings"
    expect "the input is held" matches "$(cat "$input.held" 2>/dev/null)" \
        'Every record was imported\. Move .* into the archive by hand'
    expect "the alert says what failed and what the job ends with" matches "$(alerts_of "$folder")" \
        'every record was imported, but .* could not be moved into .*/archive; .* is held; .*exit code 3'

    : >"$folder/calls"
    stub_job "$folder" STUB_CALLS="$folder/calls"
    expect "the next run imports nothing" same "$(cat "$folder/calls")" ""
    expect "and alerts again" same "$(grep -c 'is held after an earlier run' "$folder/alerts")" 1
}

# Bookings appended while the run goes on: the job neither archives the file nor puts a reject
# file in its place, so that what was appended is still there for the next run.
case_growing_file() {
    alert_command
    local mode folder bookings input appended
    appended=$(record 003 03 121 appended)
    for mode in yes no; do
        folder=$work/growing-$mode
        bookings=$(bookings_file "$folder")
        input=$folder/in/bookings.txt
        stub_job "$folder" STUB_EXIT=2 STUB_SKIP_EXISTING=$mode STUB_INPUT_CHANGED=yes \
            STUB_APPEND="$appended" STUB_REJECT="$(record 002 02 771 second)"
        expect "skip_existing=$mode: exit code 2" same "$status" 2
        expect "skip_existing=$mode: the input keeps what was appended" \
            same "$(cat "$input")" "$bookings$appended"
        expect "skip_existing=$mode: nothing archived" test ! -e "$folder/archive"
        expect "skip_existing=$mode: the reject file stays beside it" test -e "$input.rej"
        expect "skip_existing=$mode: an alert" matches "$(alerts_of "$folder")" 'changed during the run'
    done
    expect "skip_existing=yes: left for the next run" test ! -e "$work/growing-yes/in/bookings.txt.held"
    expect "skip_existing=no: held" test -e "$work/growing-no/in/bookings.txt.held"

    # Appended after zubkimport read the file (its report says unchanged, exit code 0): the job
    # sees that the file is not the one it started with, and does not archive it.
    for mode in yes no; do
        folder=$work/appended-after-read-$mode
        bookings=$(bookings_file "$folder")
        input=$folder/in/bookings.txt
        stub_job "$folder" STUB_SKIP_EXISTING=$mode STUB_APPEND="$appended"
        expect "appended after the read, skip_existing=$mode: the job ends with 0" same "$status" 0
        expect "appended after the read, skip_existing=$mode: nothing archived" \
            test ! -e "$folder/archive"
        expect "appended after the read, skip_existing=$mode: the input keeps it all" \
            same "$(cat "$input")" "$bookings$appended"
        expect "appended after the read, skip_existing=$mode: an alert" \
            matches "$(alerts_of "$folder")" 'changed during or after the run: it is not archived'
    done
    expect "appended after the read, skip_existing=no: held" \
        test -e "$work/appended-after-read-no/in/bookings.txt.held"
}

# A program that is not there: a clear alert and exit code 3, nothing held.
case_missing_program() {
    alert_command
    local folder=$work/missing input
    bookings_file "$folder" >/dev/null
    input=$folder/in/bookings.txt
    status=0
    (cd "$folder" && ALERTS=$folder/alerts "$examples/zubkimport-job" -p "$folder/no-such-program" \
        "$input") >/dev/null 2>&1 || status=$?
    expect "exit code 3" same "$status" 3
    expect "the alert names the program" matches "$(alerts_of "$folder")" \
        "^the program $folder/no-such-program is not there"
    expect "nothing held" test ! -e "$input.held"
}

# The job stopped while zubkimport runs, as systemd does at TimeoutStartSec=: the job passes the
# stop on, waits for zubkimport's report and acts on it. With SKIP_EXISTING the input stays as
# it is, and a stop is no alert.
case_stopped() {
    alert_command
    local folder=$work/stopped input bookings waited
    bookings=$(bookings_file "$folder")
    input=$folder/in/bookings.txt
    (cd "$folder" && exec env ALERTS="$folder/alerts" TMPDIR="$folder/tmp" STUB_WAIT_TERM=1 \
        STUB_SKIP_EXISTING=yes STUB_REJECT="$(record 002 02 771 second)" \
        "$examples/zubkimport-job" -p "$stub" -a "$folder/archive" "$input") \
        >"$folder/out" 2>"$folder/err" &
    local job_pid=$!
    # Wait until the stand-in runs (it may take long on a busy machine; 600 s at most).
    for ((waited = 0; waited < 6000; waited++)); do
        [[ -e $input.running ]] && break
        sleep 0.1
    done
    kill -TERM "$job_pid"
    status=0
    wait "$job_pid" || status=$?
    out=$(<"$folder/out")
    err=$(<"$folder/err")
    expect "the job ends with the stopped run's exit code 4" same "$status" 4
    expect "the stop reached the program" same "$out" "stopped early"
    expect "the input stays as it is" same "$(cat "$input")" "$bookings"
    expect "the reject file stays as it is" test -e "$input.rej"
    expect "nothing archived, nothing held" test ! -e "$folder/archive" -a ! -e "$input.held"
    expect "only a warning" matches "$err" \
        "^zubkimport-job: not every record of $input was imported \\(exit code 4, stop reason interrupted, .*\\); it stays for the next run"
    expect "nobody alerted" same "$(alerts_of "$folder")" ""
    expect_report_removed stopped "$folder"
}

# --- Cases with zubkimport against the private server -------------------------------------------

case_imported() {
    use_server
    install_programs
    settings_file "$work/in"
    mkdir -p "$work/tmp"
    export TMPDIR=$work/tmp
    local input=$work/in/bookings.txt bookings copy
    bookings=$(record 001 01 121 first)$(record 002 02 771 second)
    printf '%s' "$bookings" >"$input"

    job -a "$work/archive" "$input"
    expect "every record imported: exit code 0" same "$status" 0
    expect "zubkimport's summary on standard output" \
        matches "$out" "^2 Saetze kopiert aus Datei $input "
    expect "the rows arrived" same "$(rows)" $'first\nsecond'
    expect "the input file has left the inbox" test ! -e "$input"
    copy=$(archived_copy "$work/archive" bookings.txt) || copy=
    expect "the input file is in the archive, named with the run's time" test -n "$copy"
    expect "the archived file is the input file" same "$(cat "$copy" 2>/dev/null)" "$bookings"
    expect "the job says where it went" \
        same "$err" "zubkimport-job: imported; $input archived as $copy"
    expect "nothing is held" test ! -e "$input.held"
    expect_report_removed imported "$work"
}

case_rejected() {
    use_server
    install_programs
    alert_command
    export ALERTS=$work/alerts
    settings_file "$work/in" REJECT_FILE bookings.rej
    local input=$work/in/bookings.txt bookings
    # The reader number "XY" is no number: the server refuses that statement.
    bookings=$(record 001 01 121 before)$(record 002 XY 121 bad)
    printf '%s' "$bookings" >"$input"

    job -a "$work/archive" "$input"
    expect "some records not imported: exit code 2" same "$status" 2
    expect "the other records arrived" same "$(rows)" before
    expect "the input file stays" same "$(cat "$input")" "$bookings"
    expect "nothing is archived" test ! -e "$work/archive"
    expect "the input is held" test -e "$input.held"
    expect "the hold names the reject file of the report" \
        matches "$(cat "$input.held")" $'\nreject file: '"$work/in/bookings.txt.bookings.rej"' \(1 records\)'
    expect "the alert says it is held" matches "$(alerts_of "$work")" \
        "not every record was imported \\(exit code 2, .* 1 refused, .*\\); $input is held"

    job -a "$work/archive" "$input"
    expect "a held input is not imported again: exit code 2" same "$status" 2
    expect "zubkimport did not run" same "$out" ""
    expect "no row was inserted twice" same "$(rows)" before
    expect "the alert says why" matches "$err" "^zubkimport-job: $input is held after an earlier run"

    # What the operator does then: the corrected records in place of the input file.
    mkdir -p "$work/archive"
    mv "$input" "$work/archive/bookings.txt.partly-imported"
    record 002 02 121 corrected >"$input"
    rm "$input.held"
    job -a "$work/archive" "$input"
    expect "the corrected records are imported: exit code 0" same "$status" 0
    expect "every booking is there once" same "$(rows)" $'before\ncorrected'
    expect "the corrected file is archived" test ! -e "$input"
}

# With SKIP_EXISTING YES a refused record leaves the file for the next run, which imports it
# again as a whole without doubling a booking; the second night in a row alerts.
case_skip_existing() {
    use_server
    install_programs
    alert_command
    export ALERTS=$work/alerts
    settings_file "$work/in" SKIP_EXISTING YES
    local input=$work/in/bookings.txt bookings
    bookings=$(record 001 01 121 before)$(record 002 XY 121 bad)$(record 003 03 121 after)
    printf '%s' "$bookings" >"$input"

    job -a "$work/archive" "$input"
    expect "night 1: exit code 2" same "$status" 2
    expect "night 1: the others arrived" same "$(rows)" $'before\nafter'
    expect "night 1: the input stays, not held" test -e "$input" -a ! -e "$input.held"
    expect "night 1: a warning only" same "$(alerts_of "$work")" ""
    job -a "$work/archive" "$input"
    expect "night 2: exit code 2" same "$status" 2
    expect "night 2: no booking twice" same "$(rows)" $'before\nafter'
    expect "night 2: an alert for the refusal" \
        matches "$(alerts_of "$work")" 'refused by the database, the second night in a row'
}

# A refused login stops zubkimport with exit code 4 before any record: without SKIP_EXISTING
# the job holds the file, and says that nothing was sent.
case_refused() {
    use_server
    install_programs
    alert_command
    export ALERTS=$work/alerts
    settings_file "$work/in" REJECT_FILE bookings.rej
    sed -i "s/^2;PASS;.*/2;PASS;wrong-password\r/" "$work/in/VEXLO00P.TXT"
    local input=$work/in/bookings.txt bookings
    bookings=$(record 001 01 121 first)$(record 002 02 771 second)
    printf '%s' "$bookings" >"$input"

    job -a "$work/archive" "$input"
    expect "a refused login: exit code 4" same "$status" 4
    expect "the stop is told" matches "$out" "Lauf abgebrochen: Anmeldung abgewiesen; 2 Saetze nicht versucht"
    expect "the password is not shown" test "${out/wrong-password/}" = "$out"
    expect "nothing arrived" same "$(rows)" ""
    expect "the input stays as it is" same "$(cat "$input")" "$bookings"
    expect "nothing is archived" test ! -e "$work/archive"
    expect "the alert says the login was refused" matches "$(alerts_of "$work")" \
        '^the database refused the login: check LOGIN and PASS'
    expect "the hold says that deleting it is enough" \
        matches "$(cat "$input.held" 2>/dev/null)" 'No statement was sent'
}

case_no_settings() {
    use_server
    install_programs
    alert_command
    export ALERTS=$work/alerts
    mkdir -p "$work/in"
    local input=$work/in/bookings.txt
    record 001 01 121 first >"$input"

    job "$input"
    expect "no parameter file: exit code 5" same "$status" 5
    expect "the alert names the exit code" matches "$(alerts_of "$work")" \
        'zubkimport ended with exit code 5 \(settings\)'
    expect "the input file stays" test -f "$input"
    expect "nothing is archived" test ! -e "$work/in/archive"
    expect "nothing arrived" same "$(rows)" ""
}

case_unreadable() {
    use_server
    install_programs
    alert_command
    export ALERTS=$work/alerts
    settings_file "$work/in"
    local input=$work/in/bookings.txt
    mkdir "$input"

    job "$input"
    expect "an input that cannot be read: exit code 3" same "$status" 3
    expect "the alert says why" matches "$(alerts_of "$work")" \
        'zubkimport ended with exit code 3 \(input_unreadable\)'
    expect "the input stays" test -d "$input"
    expect "nothing is archived" test ! -e "$work/in/archive"
}

case_no_input() {
    use_server
    install_programs
    settings_file "$work/in"
    local input=$work/in/bookings.txt

    job "$input"
    expect "no bookings file: exit code 0" same "$status" 0
    expect "zubkimport reports 0 records" matches "$out" "^0 Saetze kopiert aus Datei $input "
    expect "the job says there was nothing to do" \
        same "$err" "zubkimport-job: no bookings file $input: nothing to import"
    expect "no archive folder is made" test ! -e "$work/in/archive"
}

# The folders /srv/zubk/in and /srv/zubk/archive of the examples, inside the test's folder.
srv_inbox() {
    settings_file "$work/srv/zubk/in"
    record 001 01 121 scheduled >"$work/srv/zubk/in/zutctrl.vexlo62p.txt"
}

expect_scheduled_run_imported() {
    local copy
    expect "the scheduled run imported the bookings" same "$(rows)" scheduled
    expect "the input file has left the inbox" test ! -e "$work/srv/zubk/in/zutctrl.vexlo62p.txt"
    copy=$(archived_copy "$work/srv/zubk/archive" zutctrl.vexlo62p.txt) || copy=
    expect "the input file is in the archive folder" test -n "$copy"
}

# Sets command to the command of the crontab line, for /bin/sh, with the folders inside the
# test's folder.
cron_command() {
    local lines
    lines=$(grep -E '^[0-9*]' "$examples/zubkimport.cron")
    expect "the crontab has one job line" same "$(wc -l <<<"$lines")" 1
    expect "the crontab line pipes nothing (a pipe would hide the exit code)" \
        test "${lines/|/}" = "$lines"
    # /etc/cron.d lines: five time fields, the user, then the command for /bin/sh.
    command=$(awk '{ $1 = $2 = $3 = $4 = $5 = $6 = ""; sub(/^ +/, ""); print }' <<<"$lines")
    command=${command//\/srv\/zubk/$work/srv/zubk}
}

case_cron() {
    use_server
    install_programs
    srv_inbox
    local command
    cron_command
    status=0
    (cd / && sh -c "$command") >"$work/out" 2>"$work/err" || status=$?
    expect "the crontab command succeeds" same "$status" 0
    expect "nothing on standard error for cron to mail" same "$(<"$work/err")" ""
    expect_scheduled_run_imported
}

# A run that stops: the crontab command ends with the job's exit code, and the warning goes to
# standard error, which cron mails.
case_cron_exit_code() {
    mkdir -p "$work/bin" "$work/srv/zubk/in"
    printf '#!/bin/sh\nSTUB_EXIT=4 STUB_STOP_REASON=no_answer STUB_SKIP_EXISTING=yes exec %q "$@"\n' \
        "$stub" >"$work/bin/zubkimport"
    chmod +x "$work/bin/zubkimport"
    ln -s "$examples/zubkimport-job" "$work/bin/zubkimport-job"
    export PATH=$work/bin:$PATH
    record 001 01 121 scheduled >"$work/srv/zubk/in/zutctrl.vexlo62p.txt"
    local command
    cron_command
    status=0
    (cd / && sh -c "$command") >"$work/out" 2>"$work/err" || status=$?
    expect "the crontab command ends with the job's exit code 4" same "$status" 4
    expect "the warning is on standard error, for cron's mail" \
        matches "$(<"$work/err")" "^zubkimport-job: not every record of zutctrl.vexlo62p.txt was imported"
}

case_systemd_service() {
    use_server
    install_programs
    srv_inbox
    local unit=$examples/zubkimport.service directory exec_start
    directory=$(sed -n 's/^WorkingDirectory=//p' "$unit")
    exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
    directory=${directory//\/srv\/zubk/$work/srv/zubk}
    exec_start=${exec_start//\/srv\/zubk/$work/srv/zubk}
    exec_start=${exec_start//\/usr\/local\/bin\/zubkimport-job/$work/bin/zubkimport-job}
    local -a words
    read -ra words <<<"$exec_start"
    status=0
    (cd "$directory" && "${words[@]}") || status=$?
    expect "ExecStart= from WorkingDirectory= succeeds" same "$status" 0
    expect_scheduled_run_imported
}

case_systemd_verify() {
    if ! command -v systemd-analyze >/dev/null 2>&1; then
        echo "note: systemd-analyze is not installed here; the unit files were not verified"
        return 0
    fi
    # verify wants ExecStart='s program to exist and Documentation='s manual page to be found.
    mkdir -p "$work/units" "$work/man/man1"
    sed "s|/usr/local/bin/zubkimport-job|$examples/zubkimport-job|" \
        "$examples/zubkimport.service" >"$work/units/zubkimport.service"
    cp "$examples/zubkimport.timer" "$work/units/"
    cp "$docs/zubkimport.1" "$work/man/man1/"
    local output status=0
    output=$(MANPATH=$work/man systemd-analyze verify "$work/units/zubkimport.service" \
        "$work/units/zubkimport.timer" 2>&1) || status=$?
    expect "systemd-analyze verify accepts the units" same "$status" 0
    expect "and has nothing to say about them" same "$output" ""
}

case $case_name in
outcomes | held-file | refused-nights | archive-unwritable | growing-file | missing-program | \
    stopped | cron-exit-code | systemd-verify | imported | rejected | skip-existing | refused | \
    no-settings | unreadable | no-input | cron | systemd-service)
    "case_${case_name//-/_}"
    ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
finish
