# shellcheck shell=bash
# Sourced by the shell tests (bash): checks that go on after a failed one, so that a test's
# output shows everything that is wrong, and the closing line that ctest reads.

failures=0
checks=0

# expect DESCRIPTION COMMAND...: one check.
expect() {
    local description=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

# same ACTUAL EXPECTED: equal, byte for byte; shows both when not.
same() {
    [[ $1 == "$2" ]] && return 0
    printf '  expected: %q\n  actual:   %q\n' "$2" "$1"
    return 1
}

# matches ACTUAL PATTERN: the extended regular expression matches; shows both when not.
matches() {
    [[ $1 =~ $2 ]] && return 0
    printf '  expected to match: %s\n  actual: %q\n' "$2" "$1"
    return 1
}

# The tests reach the private server as root one way: scripts/testdb, on the state file of the
# ctest fixture (ZUBK_TESTDB_STATE).
testdb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/testdb

# sql [CLIENT_OPTION...] [SQL]: rows one a line, fields tab-separated, as stored.
sql() {
    "$testdb" sql "$ZUBK_TESTDB_STATE" "$@"
}

# The codes every test starts from (121 and 771 with a row, 999 without), no bookings.
seed_tables() {
    "$testdb" seed "$ZUBK_TESTDB_STATE"
}

# "N passed, M failed"; fails when a check failed.
finish() {
    echo "$((checks - failures)) passed, $failures failed"
    ((failures == 0))
}
