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

sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"

answers() {
    mariadb-admin --no-defaults --socket="$sock" --user=root ping >/dev/null 2>&1
}

case "$cmd" in
start)
    mkdir -p "$dir/data" "$dir/tmp"
    if [ ! -d "$dir/data/mysql" ]; then
        mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
            --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
            cat "$dir/install.log" >&2
            exit 1
        }
    fi
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "$port" >"$dir/port"
    mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --pid-file="$pidfile" \
        --port="$port" --bind-address=127.0.0.1 --tmpdir="$dir/tmp" --user="$(id -un)" \
        --log-error="$dir/mysqld.log" --innodb-buffer-pool-size=16M \
        >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
        if answers; then
            exit 0
        fi
        sleep 0.1
    done
    echo "server.sh: the server in $dir did not answer" >&2
    cat "$dir/mysqld.log" >&2 || true
    exit 1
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
