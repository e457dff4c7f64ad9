#!/usr/bin/env bash
# Runs a cluster of room servers on this machine behind one address: Redis for the shared room directory, one
# paper-soccer-server per usable processor, and haproxy in front (deploy/haproxy.cfg.in). Installs what is missing
# and builds the server when it is not built yet; stays in the foreground; Ctrl+C or SIGTERM stops all it started.
#   scripts/cluster.sh [--nodes N] [--port P] [--bind ADDR] [--cert FILE.pem] [--public-url URL]
#                      [--node-port P] [--redis-port P] [--redis-config FILE] [--state DIR|none]
#                      [--server-bin PATH] [-- SERVER-OPTIONS]
#   --nodes N          room servers (default: one per processor this process may use)
#   --port P           haproxy's port (default 7777); 0 picks free ports for everything not given
#   --bind ADDR        haproxy's address (default 0.0.0.0); the nodes and Redis listen on 127.0.0.1 only
#   --cert FILE.pem    haproxy terminates TLS (wss://) with this certificate chain and its key in one file
#   --public-url URL   the address players reach haproxy by; a node then names itself URL/node/NAME/ in redirects
#                      (default: each node's own ws://127.0.0.1:PORT/, which only this machine can follow)
#   --node-port P      the first node's port (default 7801; the others follow)
#   --redis-port P     Redis's port (default 7800)
#   --redis-config F   Redis reads this configuration first (persistence and the like) instead of --state's
#   --state DIR        where Redis keeps its append-only file, so the players, ratings and archived matches the
#                      nodes keep there outlive a restart (default: $XDG_STATE_HOME/paper-soccer/cluster, else
#                      ~/.local/state/paper-soccer/cluster); none: nothing is kept
#   --server-bin PATH  the room server (default build/ci/apps/server/paper-soccer-server, built when missing)
#   -- ...             the rest goes to every node, e.g. -- --web-root build/web/page --max-connections 20000
# PS_CLUSTER_DIRECTORY=in-process leaves the shared directory out (each node matches only its own rooms).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

nodes=""
port=7777
bind=0.0.0.0
cert=""
public=""
node_port=""
redis_port=""
redis_config=""
state=${XDG_STATE_HOME:-$HOME/.local/state}/paper-soccer/cluster
server=""
node_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --nodes | --port | --bind | --cert | --public-url | --node-port | --redis-port | --redis-config | --state | --server-bin)
      [ $# -ge 2 ] || { echo "cluster: $1 needs a value" >&2; exit 2; }
      case "$1" in
        --nodes) nodes=$2 ;;
        --port) port=$2 ;;
        --bind) bind=$2 ;;
        --cert) cert=$2 ;;
        --public-url) public=${2%/} ;;
        --node-port) node_port=$2 ;;
        --redis-port) redis_port=$2 ;;
        --redis-config) redis_config=$2 ;;
        --state) state=$2 ;;
        --server-bin) server=$2 ;;
      esac
      shift 2
      ;;
    --) shift; node_args=("$@"); break ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "cluster: unknown option $1 (--help lists them)" >&2; exit 2 ;;
  esac
done
is_port() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -le 65535 ]; }
for p in "$port" ${node_port:+"$node_port"} ${redis_port:+"$redis_port"}; do
  is_port "$p" || { echo "cluster: bad port '$p'" >&2; exit 2; }
done
if [ -n "$cert" ] && [ ! -r "$cert" ]; then echo "cluster: cannot read the certificate $cert" >&2; exit 2; fi

# One per processor this process may use: its affinity, capped by its control group's CPU quota.
usable_processors() {
  local n quota period
  n=$(nproc)
  if [ -r /sys/fs/cgroup/cpu.max ]; then
    read -r quota period </sys/fs/cgroup/cpu.max
  elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
    quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
    period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  fi
  if [[ "${quota:-max}" =~ ^[0-9]+$ ]] && [ "$period" -gt 0 ]; then
    quota=$(((quota + period - 1) / period))
    [ "$quota" -lt "$n" ] && n=$quota
  fi
  echo $((n > 0 ? n : 1))
}
[ -n "$nodes" ] || nodes=$(usable_processors)
[[ "$nodes" =~ ^[0-9]+$ ]] && [ "$nodes" -ge 1 ] && [ "$nodes" -le 256 ] ||
  { echo "cluster: bad number of nodes '$nodes' (1 to 256)" >&2; exit 2; }

"$root/scripts/deps.sh"
if [ -z "$server" ]; then
  server=$root/build/ci/apps/server/paper-soccer-server
  if [ ! -x "$server" ]; then
    (cd "$root" && cmake --preset ci >/dev/null && cmake --build --preset ci -j "$(nproc)" --target paper-soccer-server)
  fi
fi
[ -x "$server" ] || { echo "cluster: no server at $server" >&2; exit 2; }

# Ports: as given, else the defaults, else (--port 0) free ones on this machine, below the range the kernel gives
# to outgoing connections (one of those may take a port between the check and the bind).
taken=()
in_use() {
  local p hex
  for p in "${taken[@]}"; do [ "$p" = "$1" ] && return 0; done
  printf -v hex ':%04X ' "$1"
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk '{ print $2 " " }' | grep -q -- "$hex"
}
free_port() {
  local p low=32768
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  [ "$low" -gt 11024 ] || low=65536
  for _ in $(seq 200); do
    p=$((10000 + RANDOM % (low - 10000)))
    [ "$p" -le 65535 ] || continue
    in_use "$p" || { echo "$p"; return; }
  done
  echo "cluster: found no free port" >&2
  exit 1
}
if [ "$port" = 0 ]; then
  port=$(free_port)
  taken+=("$port")
  [ -n "$redis_port" ] || { redis_port=$(free_port); taken+=("$redis_port"); }
  node_ports=()
  for k in $(seq "$nodes"); do
    if [ -n "$node_port" ]; then node_ports+=($((node_port + k - 1))); else node_ports+=("$(free_port)"); fi
    taken+=("${node_ports[-1]}")
  done
else
  redis_port=${redis_port:-7800}
  node_port=${node_port:-7801}
  node_ports=()
  for k in $(seq "$nodes"); do node_ports+=($((node_port + k - 1))); done
fi
for p in "$port" "$redis_port" "${node_ports[@]}"; do
  if in_use "$p" && ! printf '%s\n' "${taken[@]}" | grep -qx "$p"; then
    echo "cluster: port $p is in use" >&2
    exit 1
  fi
done

run=$(mktemp -d -t paper-soccer-cluster.XXXXXX)
names=()
pids=()

# Whether process PID runs (an ended child waits as a zombie until it is reaped).
running() {
  local state
  state=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  state=${state##*) }
  [ "${state%% *}" != Z ]
}
# Sends SIGTERM to the processes named by the patterns and waits for them; those still there after 10 s are killed.
end_named() {
  local i left=()
  for i in "${!pids[@]}"; do
    for pattern in "$@"; do
      # shellcheck disable=SC2053
      [[ "${names[$i]}" == $pattern ]] && kill -TERM "${pids[$i]}" 2>/dev/null && left+=("${pids[$i]}")
    done
  done
  for _ in $(seq 100); do
    local still=()
    for i in "${left[@]}"; do running "$i" && still+=("$i"); done
    [ ${#still[@]} -gt 0 ] || break
    sleep 0.1
  done
  for i in "${left[@]}"; do running "$i" && kill -KILL "$i" && echo "cluster: killed $i, which did not stop" >&2; done
  for i in "${left[@]}"; do wait "$i" 2>/dev/null || true; done
}
stop() {
  trap - INT TERM EXIT
  # The balancer first, so no one new arrives; then the nodes, which close their players' connections with
  # "going away"; Redis last.
  end_named haproxy
  end_named 'node*'
  end_named redis
  rm -rf "$run"
  echo "cluster: stopped"
}
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM
trap 'stop' EXIT

# Starts NAME COMMAND... in the background, its output prefixed with its name here and kept in its log.
start() {
  local name=$1
  shift
  "$@" > >(tee -a "$run/$name.log" | sed -u "s/^/$name | /") 2>&1 &
  names+=("$name")
  pids+=($!)
  echo "cluster: started $name (pid $!)"
}
alive() { kill -0 "${pids[-1]}" 2>/dev/null; }
# Waits up to 60 s (a busy machine starts things slowly) until COMMAND succeeds while the last one started runs.
await() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    alive || break
    sleep 0.1
  done
  echo "cluster: $what did not start (its output is above)" >&2
  exit 1
}
listening() { (: </dev/tcp/127.0.0.1/"$1") 2>/dev/null; }

redis_args=()
[ -z "$redis_config" ] || redis_args+=("$(realpath "$redis_config")")
# The nodes rebuild the room directory after a restart; the players and their ratings must survive it, so every
# write reaches the append-only file before it is answered.
redis_dir=$run
if [ -z "$redis_config" ]; then
  if [ "$state" = none ]; then
    redis_args+=(--save "" --appendonly no)
  else
    mkdir -p "$state" && chmod 700 "$state" || { echo "cluster: cannot make the state folder $state" >&2; exit 2; }
    redis_dir=$state
    redis_args+=(--save "" --appendonly yes --appendfsync always)
  fi
fi
start redis redis-server "${redis_args[@]}" --port "$redis_port" --bind 127.0.0.1 --dir "$redis_dir" --daemonize no
await Redis bash -c "redis-cli -p $redis_port ping 2>/dev/null | grep -q PONG"

routes=""
servers=""
for k in $(seq "$nodes"); do
  name=node$k
  p=${node_ports[$((k - 1))]}
  args=(--bind 127.0.0.1 --port "$p")
  if [ "${PS_CLUSTER_DIRECTORY:-}" != in-process ]; then
    url=ws://127.0.0.1:$p/
    [ -z "$public" ] || url=$public/node/$name/
    args+=(--directory "redis://127.0.0.1:$redis_port" --node-id "$name" --public-url "$url")
  fi
  start "$name" "$server" "${args[@]}" "${node_args[@]}"
  await "$name" grep -qs "listening on" "$run/$name.log"
  routes+="    use-server $name if { path /node/$name } || { path_beg /node/$name/ }"$'\n'
  servers+="    server $name 127.0.0.1:$p check inter 2s"$'\n'
done

tls=""
[ -z "$cert" ] || tls=" ssl crt $(realpath "$cert")"
# A node holds 10,000 connections unless told otherwise; every one through haproxy holds two of its descriptors.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
maxconn=$((nodes * 10000))
files=$(ulimit -n)
if [ "$files" != unlimited ] && [ $(((files - 200) / 2)) -lt "$maxconn" ]; then
  maxconn=$(((files - 200) / 2))
  echo "cluster: haproxy may open $files files, so it takes at most $maxconn connections" >&2
fi
awk -v routes="${routes%$'\n'}" -v servers="${servers%$'\n'}" -v bind="$bind" -v port="$port" -v tls="$tls" \
  -v maxconn="$maxconn" '
  /^@ROUTES@$/ { print routes; next }
  /^@SERVERS@$/ { print servers; next }
  { gsub(/@BIND@/, bind); gsub(/@PORT@/, port); gsub(/@TLS@/, tls); gsub(/@MAXCONN@/, maxconn); print }
' "$root/deploy/haproxy.cfg.in" >"$run/haproxy.cfg"
haproxy -c -q -f "$run/haproxy.cfg"
start haproxy haproxy -db -f "$run/haproxy.cfg"
await haproxy listening "$port"

scheme=ws
[ -z "$cert" ] || scheme=wss
shown=$bind
[ "$shown" != 0.0.0.0 ] || shown=127.0.0.1
echo "cluster: ready on $scheme://$shown:$port/ with $nodes nodes (ports ${node_ports[*]}) and Redis on" \
  "127.0.0.1:$redis_port; Ctrl+C stops it"

# A node that ends is reported and the others go on; without Redis or haproxy the cluster stops.
while [ ${#pids[@]} -gt 0 ]; do
  ended=""
  code=0
  wait -n -p ended "${pids[@]}" || code=$?
  [ -n "$ended" ] || continue
  for i in "${!pids[@]}"; do
    [ "${pids[$i]}" = "$ended" ] || continue
    name=${names[$i]}
    unset 'pids[i]' 'names[i]'
    pids=("${pids[@]}")
    names=("${names[@]}")
    echo "cluster: $name ended (exit $code)" >&2
    if [ "$name" = redis ] || [ "$name" = haproxy ] || ! printf '%s\n' "${names[@]}" | grep -q '^node'; then
      exit 1
    fi
    break
  done
done
