#!/usr/bin/env bash
# Random matchmaking through Redis with paper-soccer-room-load: four servers sharing a Redis directory (the tool
# starts its own Redis), players arriving as a Poisson process at each rate for 20 s, each asking for a random room
# as the game does and following its redirects. Per rate: the pairs made a second, the time from join_random to the
# match's start (every player, and the one seated beside a waiting player, which is the servers' own time) and the
# redirects followed, as the range over the runs.
#   bench/matchmaking.sh [BUILD_DIR] [RUNS] [RATE...]   (default build/ci, 3 runs, rates 100 250 500 a second)
set -euo pipefail
build=${1:-build/ci}
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(100 250 500)
load=$build/apps/room_tools/paper-soccer-room-load
server=$build/apps/server/paper-soccer-server
[ -x "$load" ] && [ -x "$server" ] || { echo "matchmaking: build $build first" >&2; exit 2; }
command -v redis-server >/dev/null ||
  { echo "matchmaking: redis-server is missing: scripts/deps.sh installs it (Debian package redis-server)" >&2; exit 2; }

# "A B" as "A" when they agree, else "A–B".
range() { awk '{ if ($1 == $2) print $1; else print $1 "–" $2 }'; }
# The smallest and largest of the numbers on standard input.
span() { sort -g | sed -n '1p;$p' | paste -sd' ' | awk 'NF == 1 { $2 = $1 } { print }' | range; }
field() { sed -n "$1" <<<"$2"; }

for rate in "${rates[@]}"; do
  pairs=() all_p50=() all_p99=() all_max=() seated_p99=() redirects=() unpaired=() errors=() client=() servers=()
  redis=() missed=() failed=0
  for run in $(seq "$runs"); do
    echo "== $rate players a second, run $run of $runs" >&2
    code=0
    out=$("$load" --server-bin "$server" --nodes 4 --matchmaking --arrivals "$rate" --seconds 20 --seed "$run" 2>&1) ||
      code=$?
    echo "$out" >&2
    [ "$code" = 0 ] || failed=$((failed + 1))
    pairs+=("$(field 's/.*: \([0-9.]*\) pairs\/s$/\1/p' "$out")")
    every=$(field '/^join_random to the match.s start, every player:/p' "$out")
    all_p50+=("$(sed -n 's/.* p50 \([0-9.]*\) ms.*/\1/p' <<<"$every")")
    all_p99+=("$(sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p' <<<"$every")")
    all_max+=("$(sed -n 's/.* max \([0-9.]*\) ms.*/\1/p' <<<"$every")")
    seated_p99+=("$(field '/^  seated beside a waiting player/s/.* p99 \([0-9.]*\) ms.*/\1/p' "$out")")
    redirects+=("$(field 's/^redirects followed: [0-9]* (\([0-9.]*\) a pair).*/\1/p' "$out")")
    unpaired+=("$(field 's/^unpaired at the end: \([0-9]*\) .*/\1/p' "$out")")
    errors+=("$(field 's/^errors: //p' "$out")")
    client+=("$(field 's/^busiest client process: \([0-9.]*\) %.*/\1/p' "$out")")
    servers+=("$(field 's/^core use while players arrived: servers \([0-9.]*\) %.*/\1/p' "$out")")
    redis+=("$(field 's/^core use while players arrived: .*, Redis \([0-9.]*\) %$/\1/p' "$out")")
    m=$(field 's/^redirected players seated elsewhere than in the room they were handed: //p' "$out")
    missed+=("${m:-0}")
  done
  spans() { printf '%s\n' "$@" | span; }
  echo "$rate arrivals/s: $(spans "${pairs[@]}") pairs/s; join_random to start p50 $(spans "${all_p50[@]}") ms," \
    "p99 $(spans "${all_p99[@]}") ms, max $(spans "${all_max[@]}") ms; seated beside a waiting player p99" \
    "$(spans "${seated_p99[@]}") ms; redirects $(spans "${redirects[@]}") a pair; unpaired $(spans "${unpaired[@]}");" \
    "errors: $(printf '%s\n' "${errors[@]}" | sort -u | paste -sd';'); busiest client $(spans "${client[@]}") %" \
    "of a core; servers $(spans "${servers[@]}") % of a core in all, Redis $(spans "${redis[@]}") %; redirected" \
    "players seated elsewhere than in the room they were handed $(spans "${missed[@]}"); $failed of $runs runs failed"
done
echo "machine load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
