#!/usr/bin/env bash
# One-command demo: installs what is missing, builds vesk_dn if needed, prepares a copy of the
# bundled demo home tree (demo/home) with the demo user's rows and calendar, seeds the groupware
# emulator and installs it as the home's CGI program ag.exe, runs one synchronisation for the
# user and shows both sides before and after, then the log. Rerunnable: each run works in a
# fresh copy below build/demo-run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VESK_BUILD_DIR:-$here/build}"
emulator="$here/tools/groupware-emulator/emulator.py"

bash "$here/scripts/install-deps.sh"
if [ ! -x "$build/vesk_dn" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TESTS=OFF
fi
cmake --build "$build" -j "$(nproc)" --target vesk_dn

export TZ="${TZ:-Asia/Tokyo}"
run="$build/demo-run"
rm -rf "$run"
mkdir -p "$run"
cp -R "$here/demo/home" "$run/home"
home="$run/home"

echo "== preparing the demo home tree in $home"
python3 "$here/demo/make-home.py" "$home" --users-id 1 --groupware-id 1 --login demo --password demo
python3 "$emulator" seed-demo --db "$home/ag.exe.db" --id 1 --login demo --password demo >/dev/null
python3 "$emulator" make-cgi "$home/ag.exe"

echo
echo "== before"
python3 "$here/demo/show.py" "$home" "$emulator"

echo
echo "== vesk_dn -h $home -u 1"
set +e
"$build/vesk_dn" -h "$home" -u 1
status=$?
set -e
echo "   exit code: $status"

echo
echo "== after"
python3 "$here/demo/show.py" "$home" "$emulator"

echo
echo "== groupware requests made by the run"
python3 "$emulator" log --db "$home/ag.exe.db" | python3 -c '
import collections, json, sys
counts = collections.Counter((e["action"], e["outcome"]) for e in json.load(sys.stdin))
for (action, outcome), n in sorted(counts.items()):
    print("   %-36s %-12s %d" % (action, outcome, n))'

echo
echo "== log file ($home/vesk/bin/vesk_dn.log)"
iconv -f CP932 -t UTF-8 "$home/vesk/bin/vesk_dn.log" | sed 's/^/   /'

echo
echo "== a second run changes nothing"
"$build/vesk_dn" -h "$home" -u 1 >/dev/null
python3 "$here/demo/show.py" "$home" "$emulator"
exit "$status"
