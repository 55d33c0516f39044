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

# "N passed, M failed"; fails when a check failed.
finish() {
    echo "$((checks - failures)) passed, $failures failed"
    ((failures == 0))
}
