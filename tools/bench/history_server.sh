#!/bin/bash
# The history's cost as users meet it, whole processes: an embedded database file against a
# Firebird server on the same machine, each with isql-fb running the same statements as the floor.
#   batch:  zv-cli batch of a 36-race day (make_bench_day) into a history of 1,000,000 rows; every
#           run gets a day whose horses are new to the history, so that every run inserts its rows;
#   report: zv-cli report over a generated season of 50 days whose batches are in that history.
# The server is /usr/sbin/firebird started here as an ordinary process on 127.0.0.1 at a free
# port, with its own configuration, security database and lock folder in the work folder, and
# stopped at the end. Both databases are made by `zv-cli init-history`, filled with the season's
# batches and then with rows of other horses up to the size, through isql-fb (EXECUTE BLOCK).
# Everything lies in a temporary folder removed at the end (ZV_BENCH_KEEP=1 keeps it).
#
# Usage: tools/bench/history_server.sh [BUILD_DIR] [RUNS] [-- COMMAND [ARG ...]]
#   RUNS rounds (default 5) after one warm-up round; a round runs every command once, in turn,
#   so that the machine's drift slows all alike. Prints a Markdown table of medians: wall time,
#   and CPU time of the client (zv-cli or isql-fb, the embedded engine inside it) and of the
#   server process. RUNS=0 measures nothing.
#   COMMAND runs after the rounds, with the commands below on its PATH (to time them with
#   another tool); ZV_BENCH_POOL=N prepares N batch days for each database (default RUNS + 1).
#   Commands: batch-none, batch-embedded, batch-server, inserts-embedded, inserts-server,
#   report-none, report-embedded, report-server, selects-embedded, selects-server.
# ZV_BENCH_HISTORY_ROWS (1000000) and ZV_BENCH_SEASON_DAYS (50) change the sizes.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
if [ "${1:-}" = "--" ]; then shift; fi
rows=${ZV_BENCH_HISTORY_ROWS:-1000000}
season_days=${ZV_BENCH_SEASON_DAYS:-50}
pool=${ZV_BENCH_POOL:-$((runs + 1))}
cli=$(realpath -m "$build/bin/zv-cli")
make_day=$(realpath -m "$build/bin/make_bench_day")
history_sql=$(realpath -m "$build/bin/history_sql")
server_binary=/usr/sbin/firebird
system_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
for tool in "$cli" "$make_day" "$history_sql" "$server_binary" "$(command -v isql-fb || echo isql-fb)"; do
    [ -x "$tool" ] || { echo "history_server.sh: $tool is missing (build the bench targets; scripts/setup installs firebird3.0-server)" >&2; exit 1; }
done

W=$(mktemp -d "${TMPDIR:-/tmp}/zv-bench-server.XXXXXX")
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        # It usually ends within a second of SIGTERM; it may wait much longer for its clients.
        kill "$server_pid" 2>/dev/null || true
        for _ in $(seq 40); do kill -0 "$server_pid" 2>/dev/null && sleep 0.05; done
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    if [ "${ZV_BENCH_KEEP:-0}" = 1 ]; then echo "kept $W" >&2; else rm -rf "$W"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
say() { echo "history_server.sh: $*" >&2; }
mkdir -p "$W/bin" "$W/counters" "$W/sql" "$W/days" "$W/lock" "$W/nohist" "$W/embedded" "$W/served" "$W/out"

# Embedded clients (zv-cli, isql-fb) keep their locks here, apart from anyone else's.
export FIREBIRD_LOCK=$W/lock
export ISC_USER=SYSDBA
ISC_PASSWORD=$(tr -dc 'a-km-z2-9' </dev/urandom | head -c 12 || true)
export ISC_PASSWORD

# --- the server ------------------------------------------------------------------------------
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=
for _ in $(seq 50); do
    candidate=$((20000 + RANDOM % 40000))
    if ! accepts "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || { say "no free port found"; exit 1; }
root=$W/server/root
mkdir -p "$root/intl" "$W/server/lock"
# The engine takes character sets only from real copies of the intl files; the rest of its root
# may point at the system's.
cp "$system_root/intl/libfbintl.so" "$system_root/intl/fbintl.conf" "$root/intl/"
ln -s "$system_root/firebird.msg" "$system_root/plugins.conf" "$root/"
security=$W/server/security3.fdb
cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $security
ServerMode = Super
EOF
echo "security.db = $security" >"$root/databases.conf"
cat >"$W/server/security.sql" <<EOF
CREATE DATABASE '$security' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$ISC_PASSWORD' USING PLUGIN Srp;
COMMIT;
EOF
FIREBIRD=$root FIREBIRD_LOCK=$W/server/lock isql-fb -q -i "$W/server/security.sql" >"$W/server/security.log" 2>&1 ||
    { say "the server's security database could not be made:"; cat "$W/server/security.log" >&2; exit 1; }
FIREBIRD=$root FIREBIRD_LOCK=$W/server/lock "$server_binary" >"$W/server/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do
    accepts "$port" && break
    kill -0 "$server_pid" 2>/dev/null || { say "the server ended at start:"; cat "$W/server/server.log" >&2; server_pid=; exit 1; }
    sleep 0.05
done
accepts "$port" || { say "the server did not listen on 127.0.0.1:$port"; exit 1; }
embedded=$W/embedded/ZV.FDB
served_file=$W/served/ZV.FDB
served=127.0.0.1/$port:$served_file
say "server pid $server_pid on 127.0.0.1:$port; work folder $W"

isql() { # isql DATABASE [isql options]: SYSDBA, stops at the first error
    local db=$1; shift
    if [ "$db" = "$embedded" ]; then
        isql-fb -q -b -user SYSDBA "$@" "$db"
    else
        isql-fb -q -b -user SYSDBA -password "$ISC_PASSWORD" "$@" "$db"
    fi
}
count_rows() { # count_rows DATABASE [WHERE …]
    printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM ZV_DB %s;\n' "${2:-}" | isql "$1" | awk 'NF {print $1}'
}

# --- the data --------------------------------------------------------------------------------
say "making the season ($season_days days) and $pool batch days"
"$cli" sample-season "$W/season" --days "$season_days" >/dev/null
for ((k = 0; k < pool; ++k)); do
    # Horses 8,000,000 + 1000 k for the batches, 8,500,000 + 1000 k for the isql-fb inserts:
    # apart from each other, from the season's and from the filler's 9,000,000 and up.
    "$make_day" "$W/days/$k" 36 --horse-codes $((8000000 + 1000 * k)) >/dev/null
    "$make_day" "$W/sqlday" 36 --horse-codes $((8500000 + 1000 * k)) >/dev/null
    "$history_sql" inserts "$W/sqlday" >"$W/sql/inserts-$k.sql" 2>/dev/null
    rm -rf "$W/sqlday"
done
{ echo "SET HEADING OFF;"; "$history_sql" selects "$W/season" 2>"$W/out/selects.log"; } >"$W/sql/selects.sql"

fill() { # fill DATABASE: the season's batches, then other horses up to $rows rows
    local db=$1 day n have
    "$cli" --home "$W/nohist" --database "$db" init-history >/dev/null
    for day in "$W"/season/*/; do
        "$cli" --home "$day" --database "$db" batch >/dev/null 2>>"$W/out/fill.log" ||
            { say "the season's batch failed on $day:"; cat "$W/out/fill.log" >&2; exit 1; }
    done
    have=$(count_rows "$db")
    echo "$have" >"$W/out/season-rows"
    # Other horses, 50 rows each on 50 different months of 2000-2004, in blocks of 100,000 rows.
    {
        echo "SET TERM ^ ;"
        for ((n = 0; n < rows - have; n += 100000)); do
            local size=$((rows - have - n < 100000 ? rows - have - n : 100000))
            cat <<EOF
EXECUTE BLOCK AS
DECLARE i BIGINT = $n;
DECLARE k BIGINT;
DECLARE h BIGINT;
DECLARE x BIGINT;
BEGIN
  WHILE (i < $((n + size))) DO BEGIN
    k = MOD(i, 50);
    h = MOD(i * 7919 + 104729, 1000003);
    x = MOD(h, 9990) + 10;
    INSERT INTO ZV_DB VALUES (9000000 + :i / 50,
      20000000 + (:k / 12) * 10000 + (MOD(:k, 12) + 1) * 100 + MOD(:h, 28) + 1,
      (:x / 10) || '.' || MOD(:x, 10), MOD(:h, 18) + 1, MOD(:h / 7, 300) + 400,
      MOD(:h / 3, 18) + 1);
    i = i + 1;
  END
END^
COMMIT^
EOF
        done
    } >"$W/sql/fill.sql"
    isql "$db" -i "$W/sql/fill.sql"
}
start=$SECONDS
fill "$embedded"
say "embedded history filled: $(count_rows "$embedded") rows in $((SECONDS - start)) s"
start=$SECONDS
fill "$served"
say "server's history filled: $(count_rows "$served") rows in $((SECONDS - start)) s"
history_rows=$(count_rows "$embedded")

# --- the commands, as wrappers (the batch ones take the next day of the pool at each run) ------
wrapper() { # wrapper NAME BODY
    printf '#!/bin/sh\nexport FIREBIRD_LOCK=%q ISC_USER=SYSDBA ISC_PASSWORD=%q\n%s\n' \
        "$W/lock" "$ISC_PASSWORD" "$2" >"$W/bin/$1"
    chmod +x "$W/bin/$1"
    echo 0 >"$W/counters/$1"
}
next_day='read n <"'$W/counters'/$(basename "$0")"; echo $((n + 1)) >"'$W/counters'/$(basename "$0")"
[ "$n" -lt '$pool' ] || { echo "$(basename "$0"): the pool of '$pool' days is used up (ZV_BENCH_POOL)" >&2; exit 1; }'
wrapper batch-none "exec '$cli' --home '$W/days/0' batch"
wrapper batch-embedded "$next_day
exec '$cli' --home '$W/days/'\$n --database '$embedded' batch"
wrapper batch-server "$next_day
exec '$cli' --home '$W/days/'\$n --database '$served' batch"
wrapper inserts-embedded "$next_day
exec isql-fb -q -b -user SYSDBA -i '$W/sql/inserts-'\$n.sql '$embedded'"
wrapper inserts-server "$next_day
exec isql-fb -q -b -user SYSDBA -password \"\$ISC_PASSWORD\" -i '$W/sql/inserts-'\$n.sql '$served'"
wrapper report-none "exec '$cli' --home '$W/nohist' report '$W/season'"
wrapper report-embedded "exec '$cli' --home '$W/nohist' --database '$embedded' report '$W/season'"
wrapper report-server "exec '$cli' --home '$W/nohist' --database '$served' report '$W/season'"
wrapper selects-embedded "exec isql-fb -q -b -user SYSDBA -i '$W/sql/selects.sql' '$embedded'"
wrapper selects-server "exec isql-fb -q -b -user SYSDBA -password \"\$ISC_PASSWORD\" -i '$W/sql/selects.sql' '$served'"

# The report must find the same rows through both.
for name in report-none report-embedded report-server; do
    "$W/bin/$name" >"$W/out/$name.txt" 2>&1 || { say "$name failed:"; cat "$W/out/$name.txt" >&2; exit 1; }
done
joined() { grep -m1 'race days read' "$W/out/$1.txt"; }
[ "$(joined report-embedded)" = "$(joined report-server)" ] ||
    { say "the report differs: $(joined report-embedded) | $(joined report-server)"; exit 1; }

# --- the rounds --------------------------------------------------------------------------------
ticks=$(getconf CLK_TCK)
server_cpu() { # the server's user + system ticks so far, into $server_ticks (no process made)
    local stat fields
    read -r stat <"/proc/$server_pid/stat"
    read -r -a fields <<<"${stat##*) }"
    server_ticks=$((fields[11] + fields[12]))
}
measure() { # measure NAME: one run; wall µs, children's CPU as `times` prints it, server ticks
    local before_wall after_wall s0
    server_cpu; s0=$server_ticks
    times >"$W/out/times0"
    before_wall=$EPOCHREALTIME
    "$W/bin/$1" >/dev/null 2>"$W/out/$1.err" || { say "$1 failed:"; cat "$W/out/$1.err" >&2; exit 1; }
    after_wall=$EPOCHREALTIME
    times >"$W/out/times1"
    server_cpu
    awk -v a="$before_wall" -v b="$after_wall" -v s=$((server_ticks - s0)) -v hz="$ticks" '
        function sec(t) { sub(/s$/, "", t); split(t, p, "m"); return p[1] * 60 + p[2] }
        FNR == 2 { c[FILENAME == ARGV[1] ? 0 : 1] = sec($1) + sec($2) }
        END { printf "%.1f %.1f %.1f\n", (b - a) * 1000, (c[1] - c[0]) * 1000, s * 1000 / hz }' \
        "$W/out/times0" "$W/out/times1" >>"$W/out/$1.times"
}
commands="batch-none batch-embedded inserts-embedded batch-server inserts-server report-none report-embedded selects-embedded report-server selects-server"
if [ "$runs" -gt 0 ]; then
    for ((round = 0; round <= runs; ++round)); do
        say "round $round of $runs$([ $round = 0 ] && echo ' (warm-up, not counted)')"
        for name in $commands; do
            measure "$name"
            if [ $round = 0 ]; then : >"$W/out/$name.times"; fi
        done
    done

    median() { # median NAME COLUMN
        awk -v c="$2" '{print $c}' "$W/out/$1.times" | sort -n |
            awk '{v[NR] = $1} END {printf "%.0f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
    }
    figures() { echo "$(median "$1" 1) | $(median "$1" 2) | $(median "$1" 3)"; }
    batch_rows=$(count_rows "$embedded" "WHERE UMACODE BETWEEN 8000000 AND 8000999")
    insert_rows=$(count_rows "$embedded" "WHERE UMACODE BETWEEN 8500000 AND 8500999")
    lookups=$(grep -o '[0-9]* lookups' "$W/out/selects.log" | awk '{print $1}')
    echo
    echo "History of $history_rows rows ($(cat "$W/out/season-rows") from the season's batches), before the timed batches added theirs."
    echo "$(joined report-server)"
    echo "Medians of $runs runs after a warm-up, in milliseconds (CPU: the client process, and the server process)."
    echo
    echo "| command | database | wall | client CPU | server CPU |"
    echo "|---|---|---|---|---|"
    echo "| batch, 36 races ($batch_rows rows) | none (GAP file only) | $(figures batch-none) |"
    echo "| batch | embedded file | $(figures batch-embedded) |"
    echo "| isql-fb, the same $insert_rows inserts, commit per race | embedded file | $(figures inserts-embedded) |"
    echo "| batch | server, 127.0.0.1 | $(figures batch-server) |"
    echo "| isql-fb, the same inserts | server, 127.0.0.1 | $(figures inserts-server) |"
    echo "| report, $season_days days | none | $(figures report-none) |"
    echo "| report | embedded file | $(figures report-embedded) |"
    echo "| isql-fb, the same $lookups selects | embedded file | $(figures selects-embedded) |"
    echo "| report | server, 127.0.0.1 | $(figures report-server) |"
    echo "| isql-fb, the same selects | server, 127.0.0.1 | $(figures selects-server) |"
fi

if [ $# -gt 0 ]; then
    PATH=$W/bin:$PATH "$@"
fi
