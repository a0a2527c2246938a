#!/usr/bin/env bash
# Benchmarks (not part of the test run): iCalendar parse/write and recurrence expansion against
# libical, and the synchronisation run through the groupware emulator at growing sizes.
#
#   bash scripts/bench.sh [--against COMMIT] [--sizes 250,500,1000,2000,4000] [--runs 5] [--ical-only]
#                         [--pin CPU] [--into-sizes 12500,25000,50000,100000]
#
# Installs the benchmark-only peers (libical-dev, python3-icalendar; ical.js and rrule from npm
# into build-bench/npm), builds release programs with the benchmark in build-bench/, and prints
# the figures. --ical-only measures the iCalendar model against libical, ical.js and rrule alone
# (no Python peers, no synchronisation). With --against, the same benchmarks are built from that
# commit too (in a temporary worktree) and run side by side. --pin runs every iCalendar
# measurement, and the program's first runs (over HTTP), on that one CPU (taskset), for a machine
# that others share. The reruns are not: their groupware CGI processes would share the CPU, and
# its caches, with the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
against=""
sizes="250,500,1000,2000,4000"
into_sizes="12500,25000,50000,100000"
runs=5
ical_only=""
pin=()
pin_cpu=()
while [ $# -gt 0 ]; do
  case "$1" in
    --against) against="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --into-sizes) into_sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --ical-only) ical_only=1; shift ;;
    --pin) pin=(taskset -c "$2"); pin_cpu=(--pin "$2"); shift 2 ;;
    *) echo "usage: bench.sh [--against COMMIT] [--sizes LIST] [--runs N] [--ical-only] [--pin CPU] [--into-sizes LIST]" >&2; exit 2 ;;
  esac
done

bash "$here/scripts/install-deps.sh"
missing=""
for package in libical-dev python3-icalendar pkg-config; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends $missing
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends nodejs npm
fi
# The npm peers, at the versions measured before, in a folder of their own (never committed).
npm_dir="$here/build-bench/npm"
if [ ! -d "$npm_dir/node_modules/ical.js" ] || [ ! -d "$npm_dir/node_modules/rrule" ]; then
  mkdir -p "$npm_dir"
  [ -f "$npm_dir/package.json" ] || echo '{"private": true}' > "$npm_dir/package.json"
  npm install --prefix "$npm_dir" --no-audit --no-fund ical.js@2.2.1 rrule@2.8.1 >/dev/null
fi

jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
build_tree() {  # source tree, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TESTS=OFF \
    -DCMAKE_PROJECT_vesk_dn_INCLUDE="$here/bench/hook.cmake" >/dev/null
  cmake --build "$2" -j "$jobs" --target vesk_dn ical_bench >/dev/null
}

out="$here/build-bench"
mkdir -p "$out"
build_tree "$here" "$out/current"
labels=(current)
trees=("$out/current")
cleanup() { :; }
if [ -n "$against" ]; then
  base="$out/against-src"
  rm -rf "$base"
  git -C "$here" worktree add --detach "$base" "$against" >/dev/null
  cleanup() { git -C "$here" worktree remove --force "$base" >/dev/null 2>&1 || true; }
  trap cleanup EXIT
  build_tree "$base" "$out/against"
  labels=(against current)
  trees=("$out/against" "$out/current")
fi

data="$out/data"
mkdir -p "$data"
# Two shapes of calendar: "standard" and "mixed" (see bench/make_calendar.py).
calendars=()
for shape in standard mixed; do
  for events in 5000 50000; do
    file="$data/$shape-$events.ics"
    [ -f "$file" ] || python3 "$here/bench/make_calendar.py" --events "$events" --seed 1 --shape "$shape" --out "$file"
    calendars+=("$file")
  done
done

export TZ=Asia/Tokyo
# The peers are the distribution's Python packages.
peer_python=/usr/bin/python3
for file in "${calendars[@]}"; do
  name=$(basename "$file" .ics)
  echo "== iCalendar, ${name%-*} shape, ${name##*-} events ($(du -h "$file" | cut -f1))"
  for i in "${!labels[@]}"; do
    echo "-- ${labels[$i]}"
    "${pin[@]}" "${trees[$i]}/ical_bench" check "$file"
    "${pin[@]}" "${trees[$i]}/ical_bench" time "$file" "$runs"
    "${pin[@]}" "${trees[$i]}/ical_bench" memory ours "$file"
    "${pin[@]}" "${trees[$i]}/ical_bench" memory libical "$file"
  done
  echo "-- ical.js"
  "${pin[@]}" node "$here/bench/icaljs_peer.mjs" "$npm_dir" write "$file" "$data/icaljs.ics"
  "${pin[@]}" "${trees[-1]}/ical_bench" agree "$file" "$data/icaljs.ics" ical.js
  "${pin[@]}" node "$here/bench/icaljs_peer.mjs" "$npm_dir" time "$file" "$runs"
  "${pin[@]}" node "$here/bench/icaljs_peer.mjs" "$npm_dir" memory "$file"
  if [ -n "$against" ]; then
    "${trees[0]}/ical_bench" write "$file" > "$data/against.ics"
    "${trees[1]}/ical_bench" write "$file" > "$data/current.ics"
    if cmp -s "$data/against.ics" "$data/current.ics"; then
      echo "-- both builds write the same bytes"
    else
      echo "-- the builds write different texts"
    fi
  fi
  # Seconds per run at these sizes: one run is enough to place it.
  [ -n "$ical_only" ] || "$peer_python" "$here/bench/icalendar_peer.py" "$file" 1
done

echo "== recurrence expansion"
for i in "${!labels[@]}"; do
  echo "-- ${labels[$i]}"
  "${pin[@]}" "${trees[$i]}/ical_bench" recur "$runs"
done
"${pin[@]}" node "$here/bench/rrule_peer.mjs" "$npm_dir" "${trees[-1]}/ical_bench" "$runs"
[ -n "$ical_only" ] && exit 0
"$peer_python" "$here/bench/dateutil_peer.py" "${trees[-1]}/ical_bench" "$runs"

echo "== synchronisation (first run and rerun: medians of 3)"
args=()
for i in "${!labels[@]}"; do args+=(--vesk "${labels[$i]}=${trees[$i]}/vesk_dn"); done
# The code measured against may be quadratic: it stops at N=2000, where the two are compared.
limit=()
[ -n "$against" ] && limit=(--limit against=2000)
python3 "$here/bench/sync_bench.py" "${args[@]}" "${limit[@]}" --sizes "$sizes" --runs 3 "${pin_cpu[@]}"

echo "== the first run the other way: new groupware schedules into an empty calendar, over HTTP (median of 5 rounds)"
[ -n "$against" ] && limit=(--limit against=25000)
python3 "$here/bench/sync_into_calendar.py" "${args[@]}" "${limit[@]}" --sizes "$into_sizes" --runs 5 --http "${pin_cpu[@]}"
