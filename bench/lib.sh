# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables are for the scripts that source this file
# bench/lib.sh - what the benchmark scripts share: building the bench programs, a private
# server with the benchmark's codes, the root SQL helper, the tool's parameter file, the delay
# proxy, and stopping all of it on every way out (Ctrl+C too). Sourced, not run; the script
# sets PROG first and runs from the repository's root.

REPO=$PWD
BUILD=$REPO/build-bench
readonly REPO BUILD
readonly ORACLE_MODE="SET sql_mode='ORACLE,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'"
readonly TERMINAL=ZutCtrl

WORK=
PROXY_PID=
SERVER_STATE=
SERVER_PORT=
CHILD_PID=

die() {
    printf '%s: %s\n' "$PROG" "$*" >&2
    exit 1
}

say() {
    printf '== %s\n' "$*" >&2
}

# Configures build-bench/ (Release, with the bench programs, without the tests) and builds the
# targets named.
bench_build() {
    cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZUBK_BUILD_BENCH=ON \
        -DZUBK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target "$@" >/dev/null
}

# Stops what the script started: a client still running, the proxy, the server, the work
# folder.
bench_cleanup() {
    [[ -z $CHILD_PID ]] || kill -TERM "$CHILD_PID" 2>/dev/null || true
    proxy_stop
    [[ -z $SERVER_STATE ]] || "$REPO/scripts/testdb" stop "$SERVER_STATE" >/dev/null 2>&1 || true
    [[ -z $WORK ]] || rm -rf -- "$WORK"
}

# A work folder under /tmp, removed at the end with everything else the script started.
bench_work() {
    WORK=$(mktemp -d "/tmp/$1.XXXXXX")
    trap bench_cleanup EXIT
    # Without these, a signal would end the script without its EXIT trap.
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
}

# Runs a command so that Ctrl+C ends the script at once. The mariadb client catches SIGINT
# (to cancel its query) and goes on; bash, waiting for it in the foreground, would then take
# the Ctrl+C as handled and carry on. The wait builtin, though, ends at once on a signal that
# the script traps. Standard input stays the caller's.
interruptible() {
    local status=0
    "$@" <&0 &
    CHILD_PID=$!
    wait "$CHILD_PID" || status=$?
    CHILD_PID=
    return "$status"
}

# The root login on the server's socket (scripts/testdb sql), which needs no password. The
# statement is the last argument (when it does not start with "-"); without one, the statements
# come from standard input. Options before it go to the client as they are. The rows come with
# the client's escapes (--skip-raw), which is what LOAD DATA reads back.
sql() {
    interruptible "$REPO/scripts/testdb" sql "$SERVER_STATE" --skip-raw "$@"
}

# Starts the private server (scripts/testdb) in the work folder, with the codes that
# bench/generate-bookings uses: 121 with one row, 771 with two identical rows, 999 with none.
# With a port, it also listens on 127.0.0.1 there, and the tool's login may come from there.
bench_start_server() {
    local port=${1:-}
    SERVER_STATE=$WORK/testdb.state
    SERVER_PORT=$port
    if [[ -n $port ]]; then
        ss -Htln "sport = :$port" | grep -q . && die "port $port on 127.0.0.1 is taken"
        ZUBK_TESTDB_PORT=$port "$REPO/scripts/testdb" start "$SERVER_STATE" >&2
    else
        "$REPO/scripts/testdb" start "$SERVER_STATE" >&2
    fi
    # shellcheck disable=SC1090  # written by scripts/testdb
    source "$SERVER_STATE"
    export ODBCINI
    "$REPO/scripts/testdb" seed "$SERVER_STATE" >&2
    if [[ -n $port ]]; then
        # Over TCP the login comes from 127.0.0.1, which 'zubk'@'localhost' does not cover.
        sql "CREATE USER '$ZUBK_TESTDB_USER'@'127.0.0.1' IDENTIFIED BY '$ZUBK_TESTDB_PASSWORD';
            GRANT ALL PRIVILEGES ON qxsystem.* TO '$ZUBK_TESTDB_USER'@'127.0.0.1'"
    fi
}

# Records whose code has a row (bench/generate-bookings): all but every third.
expected_rows() {
    echo $(($1 - $1 / 3))
}

# Writes the tool's parameter file VEXLO00P.TXT into a folder (Windows line ends):
# parameter_file DIR DATA_SOURCE DB_SYSTEM [NAME;VALUE ...]
parameter_file() {
    local dir=$1 source=$2 system=$3 line
    shift 3
    {
        printf '1;MAIN;\r\n1;LOGIN;%s\r\n2;MAIN;\r\n2;PASS;%s\r\n3;MAIN;\r\n3;DATABASE;%s\r\n4;MAIN;\r\n4;DB_SYSTEM;%s\r\n' \
            "$ZUBK_TESTDB_USER" "$ZUBK_TESTDB_PASSWORD" "$source" "$system"
        # Every setting is an entry of its own: a third line under one number is not read.
        local entry=5
        for line in "$@"; do
            printf '%d;MAIN;\r\n%d;%s\r\n' "$entry" "$entry" "$line"
            entry=$((entry + 1))
        done
    } >"$dir/VEXLO00P.TXT"
}

# Starts build-bench/bench/zubk_delay_proxy in front of the server's TCP port, with a round
# trip of $1 ms more, counting into the file $2; sets PROXY_PORT (a free port) and PROXY_PID.
# It ends by itself after an hour at the latest. As root it runs at a higher priority: a
# network's delay does not grow with the load of the machines at its ends, and the proxy's
# wake-ups should not queue behind the server's and the client's work either.
proxy_start() {
    local round_trip=$1 counts=$2 port_file=$WORK/proxy.port i
    local -a priority=()
    ((EUID != 0)) || priority=(nice -n -10)
    rm -f -- "$port_file" "$counts"
    "${priority[@]}" "$BUILD/bench/zubk_delay_proxy" --round-trip "$round_trip" --lifetime 3600 \
        --counts "$counts" --port-file "$port_file" 0 "$SERVER_PORT" &
    PROXY_PID=$!
    for ((i = 0; i < 200; i++)); do
        [[ -s $port_file ]] && break
        sleep 0.01
    done
    [[ -s $port_file ]] || die "the delay proxy did not start"
    PROXY_PORT=$(<"$port_file")
}

# Stops the proxy; its counts file is complete when this returns.
proxy_stop() {
    [[ -n $PROXY_PID ]] || return 0
    kill -TERM "$PROXY_PID" 2>/dev/null || true
    wait "$PROXY_PID" 2>/dev/null || true
    PROXY_PID=
}

# Round trips that the proxy counted in all (the "all" line of its counts file).
proxy_turns() {
    awk -F'\t' '$1 == "all" { print $2 }' "$1"
}

# The median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
