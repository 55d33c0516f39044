#!/usr/bin/env bash
# The Windows job under wine against the private MariaDB server: zubkimport.exe --job as the
# task in examples/zubkimport-task.xml calls it (its <Arguments>, the folders moved into the
# test's folder), and the wrapper examples/zubkimport-job.cmd. Night after night: a file
# imported and archived, BOOK.TXT for book.txt, the job killed in the middle of a run in both
# modes, its own time limit, links at the files it writes, a server away three nights; the
# alert command (a .cmd) receives the alerts.
#
# Usage: test_job_cmd.sh WINE ZUBKIMPORT_EXE JOB_CMD TASK_XML
#   (WINEPREFIX set up and ZUBK_TESTDB_STATE naming a running server, as scripts/test-windows
#   does)
set -euo pipefail

readonly wine=$1 program=$2 job_cmd=$3 task_xml=$4
work=$(mktemp -d /tmp/zubkjobwin.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

: "${ZUBK_TESTDB_STATE:?is not set}"
# shellcheck source=/dev/null
. "$ZUBK_TESTDB_STATE"
export ODBCINI WINEDEBUG=-all

seed_tables

# The Windows name of a Linux path: wine maps / to drive Z:.
windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

# settings FOLDER [KEY VALUE]...: the parameter file, DATABASE and DB_SYSTEM among the pairs.
settings() {
    local folder=$1 database=zubk_mysql system=MySQL number=4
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

# many COUNT: COUNT bookings of code 121, each its own day, time and identifier.
many() {
    awk -v n="$1" 'BEGIN {
        for (i = 0; i < n; i++)
            printf "%02d%02d26%02d%02d%02d%03d%02d12%-13s1", i % 28 + 1, int(i / 28) % 12 + 1,
                int(i / 3600) % 24, int(i / 60) % 60, i % 60, i % 1000, i % 100, "w" i
    }'
}

rows() {
    sql "SELECT COUNT(*) FROM qxs402zpk"
}

doubled() {
    sql "SELECT ZpkAsw FROM qxs402zpk GROUP BY ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkLfd
         HAVING COUNT(*) > 1"
}

# accounted COUNT REJECT: every booking in the table once or in the reject file.
accounted() {
    local in_reject=0
    [[ ! -e $2 ]] || in_reject=$(($(tr -d '\r\n' <"$2" | wc -c) / 33))
    [[ -z $(doubled) ]] && (($(rows) + in_reject >= $1)) && (($(rows) <= $1))
}

# The alert command: a .cmd that appends its argument to alerts.txt.
printf '@echo %%~1>>"%s"\r\n' "$(windows_path "$work/alerts.txt")" >"$work/alert.cmd"
alerts() {
    [[ ! -e $work/alerts.txt ]] || tr -d '\r' <"$work/alerts.txt"
}
alert_count() {
    alerts | grep -c . || true
}

# The task's arguments, its folders D:\zubk\... moved into the test's folder.
task_arguments() {
    local arguments
    arguments=$(sed -n 's|.*<Arguments>\(.*\)</Arguments>.*|\1|p' "$task_xml")
    printf '%s\n' "${arguments//D:\\zubk/$(windows_path "$work")}"
}

# job ARGUMENT...: zubkimport.exe --job under wine in the inbox; sets status.
job() {
    status=0
    (cd "$work/in" && "$wine" "$program" --job --alert-command "$(windows_path "$work/alert.cmd")" \
        "$@") >"$work/out" 2>"$work/err" </dev/null || status=$?
}

readonly input=$work/in/zutctrl.vexlo62p.txt
winput=$(windows_path "$input")
readonly winput

# --- As the task runs it ------------------------------------------------------------------------
settings "$work/in"
many 3 >"$input"
sql "DELETE FROM qxs402zpk"
read -ra task <<<"$(task_arguments)"
expect "the task calls the job" same "${task[0]}" --job
status=0
(cd "$work/in" && "$wine" "$program" "${task[@]}") </dev/null >"$work/out" 2>&1 || status=$?
expect "the task's command line: exit code 0" same "$status" 0
expect "imported" same "$(rows)" 3
expect "archived in the task's archive folder" \
    same "$(find "$work/archive" -name 'zutctrl.vexlo62p.txt.*' | wc -l)" 1
expect "the log file has the output and the job's note" \
    matches "$(tr -d '\r' <"$work/log/zubkimport.log")" \
    "3 Saetze kopiert aus Datei .*zubkimport-job: imported; "

# --- BOOK.TXT for book.txt ----------------------------------------------------------------------
rm -rf "$work/archive"
sql "DELETE FROM qxs402zpk"
many 2 >"$work/in/BOOK.TXT"
for night in 1 2; do
    job -a "$(windows_path "$work/archive")" "$(windows_path "$work/in/book.txt")"
    expect "BOOK.TXT, night $night: exit code 0" same "$status" 0
done
expect "BOOK.TXT imported once" same "$(rows)" 2
expect "and archived" test ! -e "$work/in/BOOK.TXT" -a -n "$(ls "$work/archive")"
rm -f "$work/in/"book.txt.* "$work/alerts.txt"

# --- Killed in the middle of a run --------------------------------------------------------------
for mode in NO YES; do
    rm -rf "$work/archive" "$work/alerts.txt" "$work/in/"zutctrl.*
    sql "DELETE FROM qxs402zpk"
    settings "$work/in" SKIP_EXISTING "$mode" REJECT_FILE '*.rej'
    many 30000 >"$input"
    (cd "$work/in" && exec setsid "$wine" "$program" --job -a "$(windows_path "$work/archive")" \
        "$winput") </dev/null >/dev/null 2>&1 &
    pid=$!
    for ((i = 0; i < 3000; i++)); do
        (($(rows) >= 300)) && break
        sleep 0.05
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    expect "$mode: killed in the middle" test "$(rows)" -lt 30000
    job -a "$(windows_path "$work/archive")" "$winput"
    if [[ $mode == NO ]]; then
        expect "NO: the next night holds: exit code 2" same "$status" 2
        expect "NO: nothing doubled" same "$(doubled)" ""
        expect "NO: alerted" matches "$(alerts)" "was cut off"
        sed -i 's/;SKIP_EXISTING;NO/;SKIP_EXISTING;YES/' "$work/in/VEXLO00P.TXT"
        rm "$input.held"
        job -a "$(windows_path "$work/archive")" "$winput"
    fi
    expect "$mode: then every booking once: exit code 0" same "$status" 0
    expect "$mode: every booking once" same "$(rows):$(doubled)" "30000:"
done

# --- Its own time limit -------------------------------------------------------------------------
rm -rf "$work/archive" "$work/alerts.txt" "$work/in/"zutctrl.*
sql "DELETE FROM qxs402zpk"
settings "$work/in" REJECT_FILE '*.rej'
many 60000 >"$input"
job --time-limit 1 -a "$(windows_path "$work/archive")" "$winput"
expect "time limit: exit code 4" same "$status" 4
expect "time limit: the stop names it" matches "$(tr -d '\r' <"$work/out")" \
    "Lauf abgebrochen: Zeitlimit von 1 s erreicht"
expect "time limit: every booking in the table or the reject file" accounted 60000 "$input.rej"

# --- Links at the files the job writes ----------------------------------------------------------
rm -rf "$work/archive" "$work/alerts.txt" "$work/in/"zutctrl.*
sql "DELETE FROM qxs402zpk"
settings "$work/in" SKIP_EXISTING YES REJECT_FILE '*.rej'
printf 'a canary\n' >"$work/canary"
canary=$(sha256sum <"$work/canary")
printf '%s' "010226030405001XY12bad          1$(many 1)" >"$input"
for name in nights rej; do
    ln -s "$work/canary" "$input.$name"
done
job -a "$(windows_path "$work/archive")" "$winput"
expect "links: refused record, exit code 2" same "$status" 2
for name in importing held; do
    ln -s "$work/canary" "$input.$name"
    job -a "$(windows_path "$work/archive")" "$winput"
    expect "a link at FILE.$name: not imported" test "$status" -ne 0 -a -e "$input"
    # Wine shows a link as the file it points at: a mark that is none holds the file.
    rm -f "$input.importing" "$input.held"
done
expect "links: the target is unchanged" same "$(sha256sum <"$work/canary")" "$canary"

# --- A server away three nights -----------------------------------------------------------------
rm -rf "$work/archive" "$work/alerts.txt" "$work/in/"zutctrl.*
many 2 >"$input"
for night in 1 2 3; do
    settings "$work/in" DATABASE zubk_nosocket RECONNECT_TIME 0 SKIP_EXISTING YES
    job -a "$(windows_path "$work/archive")" "$winput"
    expect "away, night $night: exit code 4" same "$status" 4
    expect "away, night $night: alerts so far" same "$(alert_count)" $((night - 1))
done

# --- The wrapper .cmd -------------------------------------------------------------------------------
rm -rf "$work/archive" "$work/alerts.txt" "$work/in/"zutctrl.*
sql "DELETE FROM qxs402zpk"
settings "$work/in"
many 2 >"$input"
sed -e "s|^set \"ZUBK_PROGRAM=.*|set \"ZUBK_PROGRAM=$(windows_path "$program" | sed 's/\\/\\\\/g')\"|" \
    "$job_cmd" >"$work/job.cmd"
status=0
(cd "$work" && "$wine" cmd /c "$(windows_path "$work/job.cmd")" -a "$(windows_path "$work/archive")" \
    "$winput") </dev/null >/dev/null 2>&1 || status=$?
expect "the wrapper passes its arguments on: exit code 0" same "$status:$(rows)" "0:2"
sed -e "s|^set \"ZUBK_PROGRAM=.*|set \"ZUBK_PROGRAM=$(windows_path "$work/no-such.exe" | sed 's/\\/\\\\/g')\"|" \
    -e "s|^set \"LOG=.*|set \"LOG=$(windows_path "$work/log/wrapper.log" | sed 's/\\/\\\\/g')\"|" \
    "$job_cmd" >"$work/job.cmd"
status=0
(cd "$work" && "$wine" cmd /c "$(windows_path "$work/job.cmd")") </dev/null >/dev/null 2>&1 ||
    status=$?
expect "the wrapper without its program: exit code 3" same "$status" 3
expect "and it says so in the log" matches "$(tr -d '\r' <"$work/log/wrapper.log" 2>/dev/null)" \
    "the program .*no-such.exe is not there"

finish
