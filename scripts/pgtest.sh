#!/usr/bin/env bash
# Starts and stops the throw-away PostgreSQL server of the server-mode tests.
#
#   eval "$(scripts/pgtest.sh start)"   # prints the export lines of the connection
#   scripts/pgtest.sh stop               # stops the server and removes its folder
#
# The cluster lives in a temporary folder owned by the user postgres, listens on a free port of
# 127.0.0.1 only (its unix socket sits in the same folder) and is removed by stop. It uses trust
# authentication: it is local, temporary and unreachable from outside this machine, and it
# holds only test data, so there is no password to keep anywhere.
#
# Only the export lines go to standard output; everything else goes to standard error.
# start is idempotent (a running server of this tree is reused), stop does nothing when no
# server runs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# One state file per source tree, so two trees on one machine do not share a server.
state="${ZELVAR_PG_STATE:-${TMPDIR:-/tmp}/zelvar-pgtest-$(printf '%s' "$root" | md5sum | cut -c1-12).env}"
db_user=zelvar
db_name=zelvar_test

log() { printf 'pgtest: %s\n' "$*" >&2; }
die() { log "$*"; exit 1; }

pg_bindir() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  [[ -n "$dir" && -x "$dir/initdb" ]] || die "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/initdb)"
  printf '%s' "$dir"
}

odbc_driver() {
  local path
  path=$(ls /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so 2>/dev/null | head -n 1 || true)
  if [[ -z "$path" ]] && command -v dpkg >/dev/null; then
    path=$(dpkg -L odbc-postgresql 2>/dev/null | grep '/psqlodbcw\.so$' | head -n 1 || true)
  fi
  [[ -n "$path" ]] || die "the PostgreSQL ODBC driver psqlodbcw.so is not installed (odbc-postgresql)"
  printf '%s' "$path"
}

# Runs a command as the owner of the cluster: postgres when we are root, else ourselves.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

print_exports() {
  # shellcheck disable=SC1090
  source "$state"
  local q
  for var in ZELVAR_PG_HOST ZELVAR_PG_PORT ZELVAR_PG_USER ZELVAR_PG_DB ZELVAR_PG_DATADIR \
             ZELVAR_PG_ODBC_DRIVER; do
    printf -v q '%q' "${!var}"
    printf 'export %s=%s\n' "$var" "$q"
  done
}

running() {
  [[ -f "$state" ]] || return 1
  # shellcheck disable=SC1090
  source "$state"
  [[ -d "$ZELVAR_PG_DATADIR/data" ]] || return 1
  "$(pg_bindir)/pg_isready" -q -h 127.0.0.1 -p "$ZELVAR_PG_PORT" -d "$ZELVAR_PG_DB" \
    -U "$ZELVAR_PG_USER" >/dev/null 2>&1
}

start() {
  if running; then
    print_exports
    return
  fi
  # A server of an earlier run that no longer answers: remove what is left of it.
  stop
  local bin driver dir port
  bin=$(pg_bindir)
  driver=$(odbc_driver)
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-pg.XXXXXX")
  chmod 700 "$dir"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"

  as_owner "$bin/initdb" -D "$dir/data" -U "$db_user" --auth=trust -E UTF8 --locale=C.UTF-8 \
    --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; rm -rf "$dir"; die "initdb failed"; }

  local started=""
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" && continue
    # Durability is of no use to a throw-away cluster; turning it off keeps the tests quick.
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [[ -z "$started" ]]; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    die "the server did not start"
  fi

  local psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$db_user")
  as_owner "${psql[@]}" -d postgres \
    -c "CREATE DATABASE $db_name ENCODING 'UTF8' TEMPLATE template0" >&2
  # Debian's ICU build gives "cs-CZ-x-icu"; create it from ICU's cs-CZ where it is missing.
  as_owner "${psql[@]}" -d "$db_name" >&2 <<'SQL'
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'cs-CZ-x-icu') THEN
    CREATE COLLATION "cs-CZ-x-icu" (provider = icu, locale = 'cs-CZ');
  END IF;
END
$$;
SQL

  cat >"$state" <<EOF
ZELVAR_PG_HOST=127.0.0.1
ZELVAR_PG_PORT=$port
ZELVAR_PG_USER=$db_user
ZELVAR_PG_DB=$db_name
ZELVAR_PG_DATADIR=$dir
ZELVAR_PG_ODBC_DRIVER=$driver
EOF
  log "PostgreSQL on 127.0.0.1:$port, database $db_name, folder $dir"
  print_exports
}

stop() {
  local dir=""
  if [[ -f "$state" ]]; then
    # shellcheck disable=SC1090
    source "$state"
    dir="$ZELVAR_PG_DATADIR"
  fi
  # Only a folder this script made is removed.
  if [[ -n "$dir" && "$dir" == */zelvar-pg.* && -d "$dir" ]]; then
    if [[ -d "$dir/data" ]]; then
      as_owner "$(pg_bindir)/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
  fi
  rm -f "$state"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) die "usage: $0 start|stop" ;;
esac
