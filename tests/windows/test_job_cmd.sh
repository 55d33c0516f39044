#!/usr/bin/env bash
# examples/zubkimport-job.cmd under wine, with a stand-in for zubkimport.exe
# (stub_zubkimport.c) that plays the outcome of a run: the file archived after exit code 0,
# left for the next run with SKIP_EXISTING, held otherwise, held without a report, a held file
# that stops the next run, and a missing program named with exit code 3.
#
# Usage: test_job_cmd.sh WINE JOB_CMD STUB_EXE   (WINEPREFIX set up, as scripts/test-windows does)
set -euo pipefail

readonly wine=$1 job_cmd=$2 stub_exe=$3
work=$(mktemp -d /tmp/zubkjobcmd.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The Windows name of a Linux path: wine maps / to drive Z:.
windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

# The same, with its backslashes doubled for a sed replacement.
sed_path() {
    local path
    path=$(windows_path "$1")
    printf '%s' "${path//\\/\\\\}"
}

# run_job NAME [VAR=VALUE...]: the .cmd with its folders set into NAME's folder, the stand-in as
# the program unless PROGRAM= names another; sets status and log.
run_job() {
    local name=$1 program=$stub_exe
    shift
    local folder=$work/$name
    mkdir -p "$folder/in"
    [[ -e $folder/in/zutctrl.vexlo62p.txt ]] || printf 'two bookings' >"$folder/in/zutctrl.vexlo62p.txt"
    local -a variables=()
    for variable in "$@"; do
        case $variable in
        PROGRAM=*) program=${variable#PROGRAM=} ;;
        *) variables+=("$variable") ;;
        esac
    done
    sed -e "s|^set \"ZUBK_PROGRAM=.*|set \"ZUBK_PROGRAM=$(sed_path "$program")\"|" \
        -e "s|^set \"INBOX=.*|set \"INBOX=$(sed_path "$folder/in")\"|" \
        -e "s|^set \"ARCHIVE=.*|set \"ARCHIVE=$(sed_path "$folder/archive")\"|" \
        -e "s|^set \"LOG=.*|set \"LOG=$(sed_path "$folder/log/zubkimport.log")\"|" \
        "$job_cmd" >"$folder/job.cmd"
    status=0
    env "${variables[@]}" "$wine" cmd /c "$(windows_path "$folder/job.cmd")" </dev/null \
        >"$folder/out" 2>&1 || status=$?
    log=$(cat "$folder/log/zubkimport.log" 2>/dev/null || true)
}

# fate NAME: archived | left | held, by what is in NAME's folder.
fate() {
    local folder=$work/$1
    if [[ -e $folder/in/zutctrl.vexlo62p.txt.held ]]; then
        echo held
    elif [[ -e $folder/in/zutctrl.vexlo62p.txt ]]; then
        echo left
    elif compgen -G "$folder/archive/zutctrl.vexlo62p.txt.*" >/dev/null; then
        echo archived
    else
        echo lost
    fi
}

# outcome NAME STATUS FATE LOG_PATTERN [VAR=VALUE...]: one row of the outcome table.
outcome() {
    local name=$1 want_status=$2 want_fate=$3 pattern=$4
    shift 4
    run_job "$name" "$@"
    expect "$name: the job ends with $want_status" same "$status" "$want_status"
    expect "$name: the input is $want_fate" same "$(fate "$name")" "$want_fate"
    expect "$name: the log says why" matches "$log" "$pattern"
}

outcome exit-0 0 archived 'zubkimport-job: imported; zutctrl.vexlo62p.txt archived as '
outcome exit-2-skip 2 left 'WARNING: not every record of zutctrl.vexlo62p.txt was imported' \
    STUB_EXIT=2 STUB_SKIP_EXISTING=yes STUB_REFUSED=1
outcome exit-2-held 2 held 'ERROR: not every record was imported \(exit code 2, .*is held' \
    STUB_EXIT=2 STUB_REFUSED=1
outcome exit-4-interrupted-skip 4 left 'WARNING: .*stop reason interrupted' \
    STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=interrupted
outcome exit-4-login-refused-skip 4 left 'ERROR: the database refused the login' \
    STUB_EXIT=4 STUB_SKIP_EXISTING=yes STUB_STOP_REASON=login_refused STUB_STATEMENTS=0
outcome exit-4-held 4 held 'ERROR: .*stop reason server_unreachable.*is held' \
    STUB_EXIT=4 STUB_STOP_REASON=server_unreachable
outcome changed-exit-0 0 left 'ERROR: zutctrl.vexlo62p.txt changed during the run' \
    STUB_INPUT_CHANGED=yes STUB_SKIP_EXISTING=yes
outcome no-report 3 held 'ERROR: zubkimport ended with exit code 0, and it wrote no report' \
    STUB_REPORT=none
outcome missing-program 3 left 'ERROR: the program .*no-such.exe is not there' \
    PROGRAM="$work/no-such.exe"

expect "a held file: what to do is in it" matches \
    "$(tr -d '\r' <"$work/exit-2-held/in/zutctrl.vexlo62p.txt.held" 2>/dev/null)" \
    'To go on: 1\. look up every record reported as "vielleicht doch uebernommen"'
run_job exit-2-held
expect "a held file stops the next run: exit code 2" same "$status" 2
expect "and it alerts again" matches "$log" 'ERROR: zutctrl.vexlo62p.txt is held after an earlier run'
expect "the report's folder is removed" \
    same "$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -name 'zubkimport-job.*' 2>/dev/null)" ""

finish
