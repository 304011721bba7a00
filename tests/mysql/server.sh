#!/usr/bin/env bash
# A private MariaDB server for the MySQL export tests.
#   server.sh start DIR   creates DIR/data, starts mariadbd on DIR/mysqld.sock and on a free TCP port of
#                         127.0.0.1, written to DIR/port, and waits until it answers
#   server.sh stop DIR    stops the server started in DIR
# The server's root account has no password and is reached through the socket in DIR or the port on 127.0.0.1.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi

# Debian installs the server and its set-up in /usr/sbin and /usr/bin, outside the PATH of a user who is
# not root.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"

answers() {
    mariadb-admin --no-defaults --socket="$sock" --user=root ping >/dev/null 2>&1
}

# Tells why the server cannot serve the tests, with what it wrote, and ends.
fail() {
    echo "server.sh: $1" >&2
    for log in "$dir/install.log" "$dir/mysqld.out" "$dir/mysqld.log"; do
        if [ -s "$log" ]; then
            echo "--- $log" >&2
            tail -n 40 "$log" >&2
        fi
    done
    exit 1
}

case "$cmd" in
start)
    for program in mariadb-install-db mariadbd mariadb-admin; do
        command -v "$program" >/dev/null ||
            fail "$program was not found (searched $PATH); the package mariadb-server provides it"
    done
    mkdir -p "$dir/data" "$dir/tmp"
    if [ ! -d "$dir/data/mysql" ]; then
        mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
            --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 ||
            fail "the server's data folder $dir/data could not be set up"
    fi
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "$port" >"$dir/port"
    mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --pid-file="$pidfile" \
        --port="$port" --bind-address=127.0.0.1 --tmpdir="$dir/tmp" --user="$(id -un)" \
        --log-error="$dir/mysqld.log" --innodb-buffer-pool-size=16M \
        >"$dir/mysqld.out" 2>&1 &
    server=$!
    # A busy machine may take long to start it; one that has ended will never answer.
    for _ in $(seq 1 1200); do
        if answers; then
            exit 0
        fi
        kill -0 "$server" 2>/dev/null || fail "the server in $dir ended at its start"
        sleep 0.1
    done
    fail "the server in $dir did not answer within 120 seconds"
    ;;
stop)
    if [ -S "$sock" ] && answers; then
        mariadb-admin --no-defaults --socket="$sock" --user=root shutdown >/dev/null 2>&1 || true
    fi
    if [ -f "$pidfile" ]; then
        pid=$(cat "$pidfile")
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
