#!/usr/bin/env bash
# Runs the HTTP edge's load tool against two builds of the server in one run, and the paced client
# against nginx serving a 12-byte file, all on loopback:
#
#   bench/web/edge_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR [isolation|paced|saturated|expire ...]
#
# Sizes come from the environment (SLOW, SESSIONS, CONNECTIONS, SATURATING, SECONDS_PER_PHASE,
# SECONDS_MEASURED) and the ports from PORT_BASE upwards.
#
# Each build dir holds tessaly and its files folder; the tool is taken from NEW_BUILD_DIR. Every
# server started here is stopped here, by its own pid.
set -uo pipefail
old=$1 new=$2
shift 2
modes=${*:-isolation paced saturated}
tool=$new/bench/web/web_edge_load
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server opens its start page with xdg-open: a stand-in that does nothing.
printf '#!/bin/sh\nexit 0\n' > "$work/xdg-open"
chmod +x "$work/xdg-open"

start_server() {  # dir port -> sets server_pid
  PATH="$work:$PATH" "$1/tessaly" /port="$2" > "$work/server-$2.log" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do
    grep -q Listening "$work/server-$2.log" && return 0
    sleep 0.1
  done
  echo "server in $1 did not start"; cat "$work/server-$2.log"; exit 1
}
stop_server() {  # pid
  kill -TERM "$1"
  wait "$1"
  echo "  (server exited with $?)"
}

start_nginx() {  # port -> sets nginx_pid
  mkdir -p "$work/nginx/html" "$work/nginx/tmp"
  chmod -R a+rX "$work"
  printf 'hello world\n' > "$work/nginx/html/x"
  cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
worker_rlimit_nofile 20000;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 16384; }
http {
  access_log off;
  keepalive_timeout 60s;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  server {
    listen 127.0.0.1:$1;
    root $work/nginx/html;
  }
}
CONF
  nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
  nginx_pid=$!
  pids+=("$nginx_pid")
  sleep 0.5
}

port=${PORT_BASE:-18100}
for mode in $modes; do
  for which in old new; do
    dir=${!which}
    port=$((port + 1))
    echo "== $mode, $which server ($dir)"
    start_server "$dir" "$port"
    case $mode in
      isolation) "$tool" isolation --port "$port" --slow "${SLOW:-1000}" --sessions "${SESSIONS:-2000}" --seconds "${SECONDS_PER_PHASE:-15}" ;;
      paced) "$tool" paced --port "$port" --pid "$server_pid" --connections "${CONNECTIONS:-10000}" --seconds "${SECONDS_MEASURED:-30}" ;;
      saturated) "$tool" saturated --port "$port" --pid "$server_pid" --connections "${SATURATING:-64}" --seconds 10 ;;
      expire) "$tool" expire --port "$port" --sessions "${SESSIONS:-100000}" --seconds "${SECONDS_MEASURED:-700}" ;;
    esac
    stop_server "$server_pid"
  done
  if [ "$mode" = paced ]; then
    port=$((port + 1))
    echo "== paced, nginx"
    start_nginx "$port"
    "$tool" paced --port "$port" --connections "${CONNECTIONS:-10000}" --seconds "${SECONDS_MEASURED:-30}" --path /x
    kill -TERM "$nginx_pid"
    wait "$nginx_pid" 2>/dev/null
  fi
done
