#!/usr/bin/env bash
# The relay on one server and on four, with paper-soccer-room-load: the saturation rate (the events a second
# the servers relay when every step is answered at once, four under way in every room), and the latency at
# 40,000 events a second with 39,600 rooms (79,200 connections) on four servers, next to one server carrying a
# quarter of it. The servers' core use and their messages per CPU second tell whether they got their cores, and
# four lone servers run side by side tell what the machine itself gives four servers.
#   bench/relay_nodes.sh [BUILD_DIR] [RUNS]   (default build/ci, 3 runs of each saturation figure)
# Every run prints its own lines; the summary takes each saturation figure's best run, the one least disturbed
# by whatever else the machine runs.
set -euo pipefail
build=${1:-build/ci}
runs=${2:-3}
load=$build/apps/room_tools/paper-soccer-room-load
server=$build/apps/server/paper-soccer-server
[ -x "$load" ] && [ -x "$server" ] || { echo "relay_nodes: build $build first" >&2; exit 2; }

relayed() { sed -n 's/.* (\([0-9]*\) events\/s offered, \([0-9]*\) relayed while sending).*/\2/p'; }
# Events relayed per second of the servers' CPU: what a server does with a core it is given.
per_core() { sed -n 's/^server CPU while sending: .* messages in and out: \([0-9]*\) messages per CPU second.*/\1/p'; }
core_use() { sed -n 's/^server core use under load: \([0-9.]*\) %.*/\1/p'; }
p99() { sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p'; }
run() {
  echo "== $*" >&2
  "$load" --server-bin "$server" "$@" | tee >(cat >&2)
}

# The best run's relayed rate and its events per server CPU second.
best() {
  local top=0 out r
  for _ in $(seq "$runs"); do
    out=$(run "$@")
    r=$(echo "$out" | relayed)
    if [ "$r" -gt "$top" ]; then
      top=$r
      top_core=$(echo "$out" | per_core)
      top_use=$(echo "$out" | core_use)
    fi
  done
  echo "$top $top_core $top_use"
}
# Two client processes a server, so the clients are not the limit; 2,000 rooms a server keep every connection
# well under the server's 60 messages a second.
read -r one one_core one_use < <(best --nodes 1 --clients 2 --rooms 2000 --saturate --seconds 5 --idle-seconds 0)
read -r four four_core four_use < <(best --nodes 4 --clients 8 --rooms 8000 --saturate --seconds 5 --idle-seconds 0)

# The control: four lone servers, each with its own load tool, all at once. They share nothing, so their sum is
# what this machine gives four servers; four servers of one cluster falling short of it would be the cluster's cost.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
apart=0
for _ in $(seq "$runs"); do
  for i in 1 2 3 4; do
    "$load" --server-bin "$server" --nodes 1 --clients 2 --rooms 2000 --saturate --seconds 5 --idle-seconds 0 \
      >"$scratch/$i" 2>&1 &
  done
  wait
  sum=0
  for i in 1 2 3 4; do
    r=$(relayed <"$scratch/$i")
    sum=$((sum + ${r:-0}))
  done
  echo "== four lone servers at once: $sum events/s" >&2
  if [ "$sum" -gt "$apart" ]; then apart=$sum; fi
done
wide=$(run --nodes 4 --clients 4 --rooms 39600 --rate 40000 --seconds 10 --idle-seconds 5 | p99)
share=$(run --nodes 1 --clients 1 --rooms 9900 --rate 10000 --seconds 10 --idle-seconds 5 | p99)
echo "saturation: one server $one events/s ($one_use % of a core), four servers $four events/s ($four_use % of a core" \
  "in all): $(awk "BEGIN { printf \"%.2f\", $four / $one }")x; messages per server CPU second: $one_core and $four_core"
echo "four lone servers at once: $apart events/s, $(awk "BEGIN { printf \"%.2f\", $apart / $one }")x one alone;" \
  "the cluster of four relayed $(awk "BEGIN { printf \"%.0f\", 100 * $four / $apart }") % of that"
echo "p99 at 40,000 events/s: $wide ms with 39,600 rooms on four servers; $share ms with 9,900 rooms at 10,000 events/s on one"
echo "machine load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
