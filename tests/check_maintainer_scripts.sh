#!/usr/bin/env bash
# The package's maintainer scripts, run as dpkg runs them, with stand-ins for adduser, getent
# and systemctl that note every call: the first configure makes the system account zubk, an
# upgrade keeps it (no second adduser), both reload systemd where it runs, and so does the
# removal.
#
# Usage: check_maintainer_scripts.sh CONTROL_DIR   (dpkg-deb -e of the package)
set -euo pipefail
readonly control=$1

work=$(mktemp -d /tmp/zubkmaint.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

# shellcheck source=support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/support/checks.sh"

mkdir -p "$work/bin" "$work/run/systemd/system"
: >"$work/accounts"
cat >"$work/bin/getent" <<'EOF_GETENT'
#!/bin/sh
[ "$1" = passwd ] && grep -qx "$2" "$ZUBK_ACCOUNTS"
EOF_GETENT
cat >"$work/bin/adduser" <<'EOF_ADDUSER'
#!/bin/sh
echo "adduser $*" >>"$ZUBK_CALLS"
for last; do :; done
echo "$last" >>"$ZUBK_ACCOUNTS"
EOF_ADDUSER
cat >"$work/bin/systemctl" <<'EOF_SYSTEMCTL'
#!/bin/sh
echo "systemctl $*" >>"$ZUBK_CALLS"
EOF_SYSTEMCTL
chmod +x "$work/bin/"*
export ZUBK_ACCOUNTS=$work/accounts ZUBK_CALLS=$work/calls

# run SCRIPT ARGUMENT...: the script with the stand-ins first in PATH and systemd's runtime
# folder in the scratch folder; sets calls to what it called.
run() {
    local script=$1
    shift
    sed "s|/run/systemd/system|$work/run/systemd/system|g" "$control/$script" >"$work/$script"
    : >"$work/calls"
    status=0
    PATH=$work/bin:$PATH sh -e "$work/$script" "$@" || status=$?
    calls=$(<"$work/calls")
}

expect "postinst and postrm are there and executable" test -x "$control/postinst" -a -x "$control/postrm"
run postinst configure ""
expect "install: postinst succeeds" same "$status" 0
expect "install: the system account zubk is made, with its group" \
    matches "$(head -n 1 <<<"$calls")" '^adduser --system --group .* zubk$'
expect "install: systemd reloads its units" matches "$calls" $'\nsystemctl --system daemon-reload$'
expect "install: the account is there" same "$(<"$work/accounts")" zubk

run postinst configure 1.1.0
expect "upgrade: postinst succeeds" same "$status" 0
expect "upgrade: no second account" same "$calls" "systemctl --system daemon-reload"

rmdir "$work/run/systemd/system"
run postinst configure 1.1.0
expect "without systemd running: nothing reloaded" same "$calls" ""
mkdir -p "$work/run/systemd/system"

run postrm remove
expect "remove: systemd reloads its units" same "$calls" "systemctl --system daemon-reload"
expect "remove: the account stays (files may belong to it)" same "$(<"$work/accounts")" zubk
finish
