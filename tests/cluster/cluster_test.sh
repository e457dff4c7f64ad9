#!/usr/bin/env bash
# The cluster of one machine: two nodes behind haproxy, which terminates TLS; bots play through its one address
# (meeting across the nodes by the redirect) and through a node's own route; SIGTERM stops everything it started.
#   cluster_test.sh CLUSTER_SCRIPT SERVER BOT SOURCE_DIR
set -euo pipefail
cluster=$1 server=$2 bot=$3 source=$4
work=$(mktemp -d -t ps-cluster-test.XXXXXX)
cpid=""
finish() {
  [ -z "$cpid" ] || kill -TERM "$cpid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- the cluster's output:" >&2
  cat "$work/cluster.log" >&2
  exit 1
}

unset PS_CLUSTER_DIRECTORY
cat "$source/tests/server/tls_test_cert.pem" "$source/tests/server/tls_test_key.pem" >"$work/cert.pem"
"$cluster" --nodes 2 --port 0 --bind 127.0.0.1 --cert "$work/cert.pem" --state "$work/state" --server-bin "$server" \
  -- --log-level info >"$work/cluster.log" 2>&1 &
cpid=$!
timeout 120 grep -m1 -q "cluster: ready on" <(tail -n +1 -F --pid="$cpid" "$work/cluster.log" 2>/dev/null) ||
  fail "the cluster did not say it was ready"
url=$(grep -o "ready on wss://127.0.0.1:[0-9]*/" "$work/cluster.log" | sed 's/ready on //')
[ -n "$url" ] || fail "the ready line names no wss address"

# Two bots in ROOM through ADDRESS; both must report the same decided match.
play() {
  local room=$1 address=$2
  SSL_CERT_FILE="$source/tests/server/tls_test_cert.pem" timeout 150 "$bot" --server "$address" --room "$room" \
    --matches 1 --time-scale 20 --max-seconds 120 --nickname A >"$work/$room.a" 2>&1 &
  local first=$!
  SSL_CERT_FILE="$source/tests/server/tls_test_cert.pem" timeout 150 "$bot" --server "$address" --room "$room" \
    --matches 1 --time-scale 20 --max-seconds 120 --nickname B >"$work/$room.b" 2>&1 ||
    fail "bot B in $room: $(cat "$work/$room.b")"
  wait "$first" || fail "bot A in $room: $(cat "$work/$room.a")"
  local a b
  a=$(grep -o "winner [0-9]*, [0-9]* steps" "$work/$room.a") || fail "bot A in $room decided no match"
  b=$(grep -o "winner [0-9]*, [0-9]* steps" "$work/$room.b") || fail "bot B in $room decided no match"
  [ "$a" = "$b" ] || fail "the bots in $room saw different matches: $a / $b"
}

# Through the one address: the two connections go to different nodes, and the second is sent to the first's.
play across-nodes "$url"
grep -q "^node[12] | .*refused join_or_create: room_elsewhere" "$work/cluster.log" ||
  fail "the pair met without a redirect: haproxy sent both to one node"
# A node's route reaches that node.
play routed "${url}node/node2/"
grep -q "^node2 | .*room routed: match decided" "$work/cluster.log" || fail "the routed room was not on node2"

started=$(grep -o "started [a-z0-9]* (pid [0-9]*)" "$work/cluster.log" | grep -o "[0-9]*)$" | tr -d ')')
[ "$(echo "$started" | wc -l)" = 4 ] || fail "expected Redis, two nodes and haproxy, saw: $started"
kill -TERM "$cpid"
timeout 60 tail --pid="$cpid" -f /dev/null || fail "the cluster did not stop within 60 s of SIGTERM"
code=0
wait "$cpid" || code=$?
cpid=""
[ "$code" = 143 ] || fail "the cluster ended with $code after SIGTERM"
grep -q "^cluster: stopped" "$work/cluster.log" || fail "the cluster did not say it stopped"
for pid in $started; do
  ! kill -0 "$pid" 2>/dev/null || fail "process $pid still runs"
done
# The players and ratings the nodes keep in Redis outlive it: its append-only file is in the state folder.
compgen -G "$work/state/appendonly*" >/dev/null || fail "Redis kept no append-only file in the state folder"
echo "cluster: played across the nodes and through a node's route; stopped every process"
