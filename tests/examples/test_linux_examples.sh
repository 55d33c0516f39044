#!/usr/bin/env bash
# The Linux scheduling examples in examples/, run as an operator would set them up: the job
# (zubkimport --job, and the wrapper zubkimport-job that earlier crontabs call), the command of
# the crontab line and the systemd service's ExecStart=, against the private MariaDB server of
# the tests. Each case plays nights of the job and checks what an operator finds in the
# morning: the exit code, the bookings file (archived, left, held), what FILE.held says, the
# alerts, and every booking in the table once or in the reject file.
#
# Usage: test_linux_examples.sh CASE ZUBKIMPORT EXAMPLES_DIR DOCS_DIR
#   CASE: imported | letter-case | newline-name | rejected | skip-existing | refused-login
#         | no-settings | unreadable | no-input | server-away | killed | time-limit | stopped
#         | two-jobs | symlinks | archive-unwritable | missing-program | cron | cron-exit-code
#         | systemd-service | systemd-verify
#   (ZUBK_TESTDB_STATE, the testdb ctest fixture, for all but missing-program and
#   systemd-verify)
set -euo pipefail

readonly case_name=$1 program=$2 examples=$3 docs=$4

work=$(mktemp -d /tmp/zubkexamples.XXXXXX)
cleanup() {
    # Jobs this test started and left running (a failed check) go with it.
    local pid
    for pid in ${started_jobs:-}; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf -- "$work"
}
trap cleanup EXIT
started_jobs=

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# --- The private server ---------------------------------------------------------------------

use_server() {
    : "${ZUBK_TESTDB_STATE:?is not set: run this test through ctest}"
    # shellcheck source=/dev/null
    . "$ZUBK_TESTDB_STATE"
    export ODBCINI LC_ALL=C
    seed_tables
}

# The identifiers (ZpkAsw) of the rows that arrived, in running-number order, one a line.
rows() {
    sql "SELECT ZpkAsw FROM qxs402zpk ORDER BY ZpkLfd"
}

# Identifiers in the table more than once, with their counts.
doubled() {
    sql "SELECT ZpkAsw, COUNT(*) FROM qxs402zpk GROUP BY ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw,
         ZpkLfd HAVING COUNT(*) > 1"
}

# --- Files as the terminal's export leaves them ----------------------------------------------

# settings FOLDER [KEY VALUE]...: the parameter file for the server's Oracle-mode data source
# (DATABASE and DB_SYSTEM may be given among the pairs), with Windows line ends.
settings() {
    local folder=$1 database=zubk_oracle system=ORACLE number=4
    shift
    local -a extra=()
    while (($# >= 2)); do
        case $1 in
        DATABASE) database=$2 ;;
        DB_SYSTEM) system=$2 ;;
        *) extra+=("$1" "$2") ;;
        esac
        shift 2
    done
    mkdir -p "$folder"
    {
        printf '%s\r\n' "1;MAIN;" "1;LOGIN;$ZUBK_TESTDB_USER" "2;MAIN;" \
            "2;PASS;$ZUBK_TESTDB_PASSWORD" "3;MAIN;" "3;DATABASE;$database" \
            "4;MAIN;" "4;DB_SYSTEM;$system"
        local i
        for ((i = 0; i < ${#extra[@]}; i += 2)); do
            number=$((number + 1))
            printf '%s\r\n' "$number;MAIN;" "$number;${extra[i]};${extra[i + 1]}"
        done
    } >"$folder/VEXLO00P.TXT"
}

# record LFD LES CODE IDENTIFIER: one 33-byte booking of 01.02.26, 03:04:05.
record() {
    printf '010226030405%s%s%s%-13s%s' "$1" "$2" "${3:0:2}" "$4" "${3:2:1}"
}

# many COUNT [PREFIX]: COUNT bookings of code 121, each its own day, time and identifier.
many() {
    awk -v n="$1" -v prefix="${2:-id}" 'BEGIN {
        for (i = 0; i < n; i++)
            printf "%02d%02d26%02d%02d%02d%03d%02d12%-13s1", i % 28 + 1, int(i / 28) % 12 + 1,
                int(i / 3600) % 24, int(i / 60) % 60, i % 60, i % 1000, i % 100, prefix i
    }'
}

# The identifiers of a file of 33-byte records (a reject file), one a line.
identifiers_in() {
    [[ -e $1 ]] || return 0
    tr -d '\r\n' <"$1" | fold -w 33 | cut -c 20-32 | sed 's/ *$//'
}

# accounted COUNT REJECT_FILE [PREFIX]: every booking of many COUNT is in the table once or in
# the reject file, none twice in the table; prints what is wrong.
accounted() {
    local count=$1 reject=$2 prefix=${3:-id} missing
    missing=$(comm -23 <(many "$count" "$prefix" | fold -w 33 | cut -c 20-32 | sed 's/ *$//' |
        sort) <( (rows && identifiers_in "$reject") | sort -u))
    [[ -z $(doubled) && -z $missing ]] && return 0
    echo "  doubled: $(doubled | head -n 5 | tr '\n' ' ')"
    echo "  missing: $(head -n 5 <<<"$missing" | tr '\n' ' ')"
    return 1
}

# The programs where an operator installs them: zubkimport from the build, the wrapper job
# from examples/.
install_programs() {
    mkdir -p "$work/bin"
    ln -sf "$program" "$work/bin/zubkimport"
    ln -sf "$examples/zubkimport-job" "$work/bin/zubkimport-job"
    export PATH=$work/bin:$PATH
}

# Alerts that the alert command receives are kept one a line in $work/alerts.
alert_command() {
    cat >"$work/alert-command" <<'END_OF_ALERT_COMMAND'
#!/bin/sh
printf '%s\n' "$1" >>"$ALERTS"
END_OF_ALERT_COMMAND
    chmod +x "$work/alert-command"
    export ZUBK_ALERT_COMMAND=$work/alert-command ALERTS=$work/alerts
}

alerts() {
    [[ ! -e $work/alerts ]] || cat "$work/alerts"
}

alert_count() {
    if [[ -e $work/alerts ]]; then
        wc -l <"$work/alerts"
    else
        echo 0
    fi
}

# job ARGUMENT...: zubkimport --job from the test's folder; sets status, out and err.
job() {
    status=0
    (cd "$work" && zubkimport --job "$@") >"$work/out" 2>"$work/err" || status=$?
    out=$(<"$work/out")
    err=$(<"$work/err")
}

# start_job ARGUMENT...: the same in the background, in a process group of its own as a
# scheduler starts it; sets job_pid.
start_job() {
    (cd "$work" && exec setsid zubkimport --job "$@") >"$work/out" 2>"$work/err" &
    job_pid=$!
    started_jobs="$started_jobs $job_pid"
}

# wait_for_rows N: until the table has N rows or more (the run is under way); bounded.
wait_for_rows() {
    local i
    for ((i = 0; i < 3000; i++)); do
        (($(sql "SELECT COUNT(*) FROM qxs402zpk") >= $1)) && return 0
        sleep 0.02
    done
    return 1
}

# archived_copy FOLDER NAME: the one archived copy of a file, named NAME.YYYYmmdd-HHMMSS;
# fails unless there is exactly one.
archived_copy() {
    local copies=("$1"/"$2".*)
    ((${#copies[@]} == 1)) && [[ -e ${copies[0]} ]] || return 1
    matches "${copies[0]##*/}" "^$2\\.[0-9]{8}-[0-9]{6}\$" >&2 || return 1
    printf '%s\n' "${copies[0]}"
}

# --- Cases ---------------------------------------------------------------------------------------

case_imported() {
    use_server
    install_programs
    settings "$work/in"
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
    expect "nothing is left beside it" same "$(ls -A "$work/in")" VEXLO00P.TXT
}

# The tool reads BOOK.TXT when asked for book.txt: the job archives that file, once.
case_letter_case() {
    use_server
    install_programs
    alert_command
    settings "$work/in"
    record 001 01 121 upper >"$work/in/BOOK.TXT"

    local night
    for night in 1 2 3; do
        job -a "$work/archive" "$work/in/book.txt"
        expect "night $night: exit code 0" same "$status" 0
    done
    expect "imported once" same "$(rows)" upper
    expect "BOOK.TXT is archived under its own name" \
        test -n "$(archived_copy "$work/archive" BOOK.TXT)" -a ! -e "$work/in/BOOK.TXT"
    expect "the nights after found no file, and said so" \
        matches "$(alerts)" "no bookings file $work/in/book.txt, the second night in a row"
}

# Any name the tool imports, the job archives: a line end in the name included.
case_newline_name() {
    use_server
    install_programs
    settings "$work/in"
    local input=$work/in/$'book\nings.txt'
    record 001 01 121 newline >"$input"
    job -a "$work/archive" "$input"
    expect "exit code 0" same "$status" 0
    expect "imported" same "$(rows)" newline
    expect "archived" same "$(find "$work/archive" -name $'book\nings.txt.*' -print0 | tr -cd '\0' |
        wc -c)" 1
    expect "nothing left in the inbox but the settings" same "$(ls -A "$work/in")" VEXLO00P.TXT
}

# SKIP_EXISTING NO and a refused record: held, with the reject file of this run; the operator
# follows the hold file's steps, and the next run imports the corrected record once.
case_rejected() {
    use_server
    install_programs
    alert_command
    settings "$work/in" REJECT_FILE bookings.rej
    local input=$work/in/bookings.txt bookings held
    # The reader number "XY" is no number: the server refuses that statement.
    bookings=$(record 001 01 121 before)$(record 002 XY 121 bad)
    printf '%s' "$bookings" >"$input"

    job -a "$work/archive" "$input"
    held=$(cat "$input.held" 2>/dev/null)
    expect "some records not imported: exit code 2" same "$status" 2
    expect "the other records arrived" same "$(rows)" before
    expect "the input file stays" same "$(cat "$input")" "$bookings"
    expect "nothing is archived" test ! -e "$work/archive"
    expect "the hold names this run's reject file" \
        matches "$held" $'\nreject file: '"$work/in/bookings.txt.bookings.rej"' \(1 records\), written by this run'$'\n'
    expect "and the steps" matches "$held" \
        "1\\. append to the reject file what $input holds after its first 66 bytes, if it has grown since the run.2\\. move $input into the archive folder $work/archive, put the reject file in its place under the name $input, then delete this file\\."
    expect "the alert says it is held" matches "$(alerts)" \
        "not every record was imported \\(exit code 2, .* 1 refused, .*\\); $input is held: what to do is in $input.held"

    job -a "$work/archive" "$input"
    expect "a held input is not imported again: exit code 2" same "$status" 2
    expect "zubkimport did not run" same "$out" ""
    expect "no row was inserted twice" same "$(rows)" before
    expect "the alert says why" matches "$err" "^zubkimport-job: $input is held after an earlier run"

    # The operator does what the hold says, the record corrected in the reject file.
    mkdir -p "$work/archive"
    mv "$input" "$work/archive/bookings.txt.partly-imported"
    record 002 02 121 corrected >"$input"
    rm "$input.held" "$work/in/bookings.txt.bookings.rej"
    job -a "$work/archive" "$input"
    expect "the corrected records are imported: exit code 0" same "$status" 0
    expect "every booking is there once" same "$(rows)" $'before\ncorrected'
}

# SKIP_EXISTING YES: a refused record leaves the file for the next run, which imports it again
# as a whole without doubling a booking; the second night in a row alerts.
case_skip_existing() {
    use_server
    install_programs
    alert_command
    settings "$work/in" SKIP_EXISTING YES
    local input=$work/in/bookings.txt
    printf '%s' "$(record 001 01 121 before)$(record 002 XY 121 bad)$(record 003 03 121 after)" \
        >"$input"

    job -a "$work/archive" "$input"
    expect "night 1: exit code 2" same "$status" 2
    expect "night 1: the others arrived" same "$(rows)" $'before\nafter'
    expect "night 1: the input stays, not held" test -e "$input" -a ! -e "$input.held"
    expect "night 1: a warning only" same "$(alert_count)" 0
    expect "night 1: the warning says why" matches "$err" \
        "1 records refused by the database; $input stays for the next run"
    job -a "$work/archive" "$input"
    expect "night 2: exit code 2" same "$status" 2
    expect "night 2: no booking twice" same "$(rows)" $'before\nafter'
    expect "night 2: an alert for the refusal" \
        matches "$(alerts)" 'refused by the database, the second night in a row'
}

# A refused login sends nothing: an alert at once, and the file is not held in either mode.
case_refused_login() {
    use_server
    install_programs
    alert_command
    local mode input=$work/in/bookings.txt
    for mode in NO YES; do
        rm -f "$work/alerts" "$work/in/"*.nights
        settings "$work/in" SKIP_EXISTING "$mode"
        sed -i "s/^2;PASS;.*/2;PASS;wrong-password\r/" "$work/in/VEXLO00P.TXT"
        printf '%s' "$(record 001 01 121 first)" >"$input"
        job -a "$work/archive" "$input"
        expect "$mode: a refused login: exit code 4" same "$status" 4
        expect "$mode: the password is not shown" test "${out/wrong-password/}" = "$out"
        expect "$mode: nothing arrived" same "$(rows)" ""
        expect "$mode: not held" test -e "$input" -a ! -e "$input.held"
        expect "$mode: an alert at once" matches "$(alerts)" \
            "^the database refused the login: check LOGIN and PASS.*; nothing of $input reached the database; it stays for the next run|^the database refused the login: check LOGIN and PASS.*; $input stays for the next run"
    done
    settings "$work/in" SKIP_EXISTING YES
    job -a "$work/archive" "$input"
    expect "the login mended: imported" same "$status:$(rows)" "0:first"
}

case_no_settings() {
    use_server
    install_programs
    alert_command
    mkdir -p "$work/in"
    local input=$work/in/bookings.txt
    record 001 01 121 first >"$input"
    job "$input"
    expect "no parameter file: exit code 5" same "$status" 5
    expect "the alert names the exit code" matches "$(alerts)" \
        'zubkimport ended with exit code 5 \(settings\)'
    expect "the input file stays, not held" test -f "$input" -a ! -e "$input.held"
    expect "nothing arrived" same "$(rows)" ""
}

case_unreadable() {
    use_server
    install_programs
    alert_command
    settings "$work/in"
    local input=$work/in/bookings.txt
    mkdir "$input"
    job "$input"
    expect "an input that cannot be read: exit code 3" same "$status" 3
    expect "the alert says why" matches "$(alerts)" \
        'zubkimport ended with exit code 3 \(input_unreadable\)'
    expect "nothing is archived" test ! -e "$work/in/archive"
}

# No bookings file: exit code 0 every night, a warning the first night, an alert from the
# second; the report says that there was none.
case_no_input() {
    use_server
    install_programs
    alert_command
    settings "$work/in"
    local input=$work/in/bookings.txt
    job "$input"
    expect "night 1: exit code 0" same "$status" 0
    expect "night 1: a warning" same "$err" "zubkimport-job: no bookings file $input: nothing imported"
    expect "night 1: no alert" same "$(alert_count)" 0
    job "$input"
    expect "night 2: exit code 0" same "$status" 0
    expect "night 2: an alert" matches "$(alerts)" \
        "^no bookings file $input, the second night in a row: check that the terminal's export"
    record 001 01 121 back >"$input"
    job "$input"
    expect "the file back: imported" same "$status:$(rows)" "0:back"
    expect "the count of nights is gone" test ! -e "$input.nights"
    (cd "$work" && zubkimport --report "$work/report" VEXLO62P ZutCtrl "$input") >/dev/null || true
    expect "the report says the file was missing" grep -qx 'input_missing=yes' "$work/report"
}

# A server that stays away three nights (nothing is sent): a warning the first night, an alert
# from the second, in both modes; the file is never held and imported once it is back.
case_server_away() {
    use_server
    install_programs
    alert_command
    local mode input=$work/in/bookings.txt night
    for mode in YES NO; do
        rm -f "$work/alerts" "$work/in/"*.nights
        sql "DELETE FROM qxs402zpk"
        mkdir -p "$work/in"
        printf '%s' "$(record 001 01 121 "away$mode")" >"$input"
        for night in 1 2 3; do
            settings "$work/in" DATABASE zubk_nosocket SKIP_EXISTING "$mode" RECONNECT_TIME 0
            job -a "$work/archive" "$input"
            expect "$mode, night $night: exit code 4" same "$status" 4
            expect "$mode, night $night: not held" test -e "$input" -a ! -e "$input.held"
            if ((night == 1)); then
                expect "$mode, night 1: no alert" same "$(alert_count)" 0
                expect "$mode, night 1: a warning" matches "$err" \
                    "the run stopped early \\(stop reason server_unreachable\\)"
            else
                expect "$mode, night $night: an alert" same "$(alert_count)" $((night - 1))
            fi
        done
        expect "$mode: the alert counts the nights" matches "$(tail -n 1 "$work/alerts")" \
            'the third night in a row'
        settings "$work/in" SKIP_EXISTING "$mode"
        job -a "$work/archive" "$input"
        expect "$mode: the server back, imported once" same "$status:$(rows)" "0:away$mode"
    done
}

# The job's process group killed in the middle of a run, as SIGKILL after TimeoutStopSec=, the
# OOM killer or a power cut do. SKIP_EXISTING NO: the next night holds and alerts, doubling
# nothing, and the operator who follows the hold's step A gets every booking once. YES: the
# next night imports every booking once.
case_killed() {
    use_server
    install_programs
    alert_command
    local mode input=$work/in/bookings.txt count=40000 held
    for mode in NO YES; do
        rm -rf "$work/alerts" "$work/archive" "$work/in"
        sql "DELETE FROM qxs402zpk"
        settings "$work/in" DATABASE zubk_mysql DB_SYSTEM MySQL SKIP_EXISTING "$mode" \
            REJECT_FILE '*.rej'
        many "$count" >"$input"
        # An earlier night's reject file: a cut-off run must never point at it.
        record 999 01 121 stale >"$input.rej"
        start_job -a "$work/archive" "$input"
        expect "$mode: the run got under way" wait_for_rows 500
        kill -KILL -- "-$job_pid"
        wait "$job_pid" 2>/dev/null || true
        expect "$mode: part of the file arrived" test "$(rows | wc -l)" -lt "$count"
        expect "$mode: the mark is left behind" test -e "$input.importing"

        job -a "$work/archive" "$input"
        if [[ $mode == NO ]]; then
            held=$(cat "$input.held" 2>/dev/null)
            expect "NO: the next night holds: exit code 2" same "$status" 2
            expect "NO: nothing doubled" same "$(doubled)" ""
            expect "NO: an alert" matches "$(alerts)" "^the last run on $input was cut off.*is held"
            expect "NO: the hold never points at the earlier reject file" \
                matches "$held" "no reject file \\($input.rej, if it is there, is an earlier run's: do not use it\\)"
            expect "NO: the hold gives no reject-file step" test "${held/put the reject file/}" = "$held"
            # Step A, literally.
            sed -i 's/;SKIP_EXISTING;NO/;SKIP_EXISTING;YES/' "$work/in/VEXLO00P.TXT"
            rm "$input.held"
            job -a "$work/archive" "$input"
        fi
        expect "$mode: the night after imports the rest: exit code 0" same "$status" 0
        expect "$mode: every booking once" accounted "$count" /dev/null
        expect "$mode: archived" test ! -e "$input" -a ! -e "$input.importing"
    done
}

# The run's own time limit strikes in the middle: exit code 4, every booking in the table or
# this run's reject file; SKIP_EXISTING NO holds with the reject file's steps.
case_time_limit() {
    use_server
    install_programs
    alert_command
    local input=$work/in/bookings.txt count=60000
    settings "$work/in" DATABASE zubk_mysql DB_SYSTEM MySQL REJECT_FILE '*.rej'
    many "$count" >"$input"
    job --time-limit 1 -a "$work/archive" "$input"
    expect "exit code 4" same "$status" 4
    expect "the stop names the limit" matches "$out" "Lauf abgebrochen: Zeitlimit von 1 s erreicht"
    expect "every booking in the table or the reject file" accounted "$count" "$input.rej"
    expect "held, with this run's reject file" matches "$(cat "$input.held" 2>/dev/null)" \
        "stop reason time_limit.*reject file: $input.rej \\([0-9]+ records\\), written by this run"
    rm -f "$input.held" "$input.nights" "$work/alerts"
    sql "DELETE FROM qxs402zpk"
    ZUBK_TIME_LIMIT=1 job -a "$work/archive" "$input"
    expect "ZUBK_TIME_LIMIT sets it too" same "$status" 4
}

# SIGTERM to the job (systemd at TimeoutStartSec=): the run ends early, the job acts on it.
case_stopped() {
    use_server
    install_programs
    alert_command
    local input=$work/in/bookings.txt count=60000
    settings "$work/in" DATABASE zubk_mysql DB_SYSTEM MySQL SKIP_EXISTING YES REJECT_FILE '*.rej'
    many "$count" >"$input"
    start_job -a "$work/archive" "$input"
    expect "the run got under way" wait_for_rows 500
    kill -TERM "$job_pid"
    status=0
    wait "$job_pid" || status=$?
    expect "exit code 4" same "$status" 4
    expect "interrupted" matches "$(<"$work/out")" "Lauf abgebrochen: unterbrochen"
    expect "left for the next run, not held" test -e "$input" -a ! -e "$input.held"
    expect "a warning, no alert on the first night" same "$(alert_count)" 0
    expect "the mark is gone" test ! -e "$input.importing"
    expect "every booking in the table or the reject file" accounted "$count" "$input.rej"
}

# A second job on a file that a job imports: it ends at once, holds nothing, touches nothing.
case_two_jobs() {
    use_server
    install_programs
    alert_command
    local input=$work/in/bookings.txt count=40000 first
    settings "$work/in" DATABASE zubk_mysql DB_SYSTEM MySQL
    many "$count" >"$input"
    start_job -a "$work/archive" "$input"
    first=$job_pid
    expect "the first run got under way" wait_for_rows 200
    status=0
    (cd "$work" && zubkimport --job -a "$work/archive" "$input") >"$work/out2" 2>"$work/err2" ||
        status=$?
    expect "the second job ends with 3" same "$status" 3
    expect "and says why" matches "$(<"$work/err2")" "another job is importing $input"
    expect "it holds nothing" test ! -e "$input.held"
    status=0
    wait "$first" || status=$?
    expect "the first job ends as usual" same "$status" 0
    expect "every booking once" accounted "$count" /dev/null
    expect "archived" test ! -e "$input"
    expect "no alert" same "$(alert_count)" 0
}

# Links planted at every file the job writes: what they point at never changes.
case_symlinks() {
    use_server
    install_programs
    alert_command
    local input=$work/in/bookings.txt target=$work/other.txt name
    settings "$work/in" SKIP_EXISTING YES REJECT_FILE '*.rej'
    many 1000 other >"$target"
    local before
    before=$(sha256sum <"$target")
    # Refused records make the job write the counts of nights and the reject file.
    printf '%s' "$(record 001 01 121 first)$(record 002 XY 121 bad)" >"$input"
    for name in nights rej; do
        ln -s "$target" "$input.$name"
    done
    job -a "$work/archive" "$input"
    expect "refused: exit code 2" same "$status" 2
    expect "the counts and the reject file are files of their own" \
        test -f "$input.nights" -a ! -L "$input.nights" -a ! -L "$input.rej"
    expect "the target is unchanged" same "$(sha256sum <"$target")" "$before"

    # A link at the mark's or the hold's place: nothing imported, a person told.
    for name in importing held; do
        rm -f "$input.nights" "$work/alerts"
        ln -s "$target" "$input.$name"
        job -a "$work/archive" "$input"
        expect "a link at FILE.$name: nothing imported" test "$status" -ne 0 -a -e "$input"
        expect "a link at FILE.$name: an alert" matches "$(alerts)" "$input.$name"
        rm "$input.$name"
    done
    # Without SKIP_EXISTING the held file and the archive copy are written: a link planted at
    # the archive's name for this second, and one at the held file's temporary names' folder.
    settings "$work/in" REJECT_FILE '*.rej'
    sql "DELETE FROM qxs402zpk"
    job -a "$work/archive" "$input"
    expect "held" test -f "$input.held" -a ! -L "$input.held"
    expect "the target is still unchanged" same "$(sha256sum <"$target")" "$before"
}

# The archive folder cannot be made: with SKIP_EXISTING NO the imported file is held, with YES
# it stays (running it again is safe); exit code 3 either way.
case_archive_unwritable() {
    use_server
    install_programs
    alert_command
    local mode input=$work/in/bookings.txt
    printf 'not a folder' >"$work/archive"
    for mode in NO YES; do
        rm -f "$work/alerts" "$input.held"
        settings "$work/in" SKIP_EXISTING "$mode"
        record 001 01 121 "arch$mode" >"$input"
        job -a "$work/archive" "$input"
        expect "$mode: exit code 3" same "$status" 3
        expect "$mode: the input stays" test -e "$input"
        expect "$mode: the alert says what failed" matches "$(alerts)" \
            "every record was imported, but $input could not be moved into $work/archive"
        if [[ $mode == NO ]]; then
            expect "NO: held, the hold says it is all in" \
                matches "$(cat "$input.held" 2>/dev/null)" "Every record of $input was imported"
        else
            expect "YES: not held" test ! -e "$input.held"
        fi
    done
}

# The wrapper with a program that is not there: a clear alert and exit code 3, nothing held.
case_missing_program() {
    alert_command
    mkdir -p "$work/in"
    local input=$work/in/bookings.txt
    record 001 01 121 x >"$input"
    status=0
    "$examples/zubkimport-job" -p "$work/no-such-program" "$input" >/dev/null 2>&1 || status=$?
    expect "exit code 3" same "$status" 3
    expect "the alert names the program" matches "$(alerts)" \
        "^the program $work/no-such-program is not there"
    expect "nothing held" test ! -e "$input.held"
}

# The folders /srv/zubk/in and /srv/zubk/archive of the examples, inside the test's folder.
srv_inbox() {
    settings "$work/srv/zubk/in" "$@"
    record 001 01 121 scheduled >"$work/srv/zubk/in/zutctrl.vexlo62p.txt"
}

expect_scheduled_run_imported() {
    expect "the scheduled run imported the bookings" same "$(rows)" scheduled
    expect "the input file has left the inbox" test ! -e "$work/srv/zubk/in/zutctrl.vexlo62p.txt"
    expect "the input file is in the archive folder" \
        test -n "$(archived_copy "$work/srv/zubk/archive" zutctrl.vexlo62p.txt)"
}

# Sets command to the command of the crontab line, for /bin/sh, with the folders inside the
# test's folder.
cron_command() {
    local lines
    lines=$(grep -E '^[0-9*]' "$examples/zubkimport.cron")
    expect "the crontab has one job line" same "$(wc -l <<<"$lines")" 1
    expect "the crontab line pipes nothing (a pipe would hide the exit code)" \
        test "${lines/|/}" = "$lines"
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
    expect "nothing on standard output either (-l: the system log)" same "$(<"$work/out")" ""
    expect_scheduled_run_imported
    # A crontab line of an earlier release, through the wrapper, works as before.
    srv_inbox
    sql "DELETE FROM qxs402zpk"
    status=0
    (cd "$work/srv/zubk/in" && zubkimport-job -l -a "$work/srv/zubk/archive2" \
        zutctrl.vexlo62p.txt) >/dev/null 2>&1 || status=$?
    expect "the wrapper's line succeeds" same "$status:$(rows)" "0:scheduled"
}

# A run that stops: the crontab command ends with the job's exit code, and the warning goes to
# standard error, which cron mails.
case_cron_exit_code() {
    use_server
    install_programs
    srv_inbox DATABASE zubk_nosocket RECONNECT_TIME 0 SKIP_EXISTING YES
    local command
    cron_command
    status=0
    (cd / && sh -c "$command") >"$work/out" 2>"$work/err" || status=$?
    expect "the crontab command ends with the job's exit code 4" same "$status" 4
    expect "the warning is on standard error, for cron's mail" \
        matches "$(<"$work/err")" "^zubkimport-job: the run stopped early \\(stop reason server_unreachable\\)"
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
    exec_start=${exec_start//\/usr\/local\/bin\/zubkimport/$work/bin/zubkimport}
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
    mkdir -p "$work/units" "$work/man/man1"
    sed "s|/usr/local/bin/zubkimport|$program|" \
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
imported | letter-case | newline-name | rejected | skip-existing | refused-login | no-settings | \
    unreadable | no-input | server-away | killed | time-limit | stopped | two-jobs | symlinks | \
    archive-unwritable | missing-program | cron | cron-exit-code | systemd-service | systemd-verify)
    "case_${case_name//-/_}"
    ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
finish
