#!/usr/bin/env python3
"""Synchronisation benchmark through the groupware emulator.

    sync_bench.py --vesk LABEL=BINARY [--vesk LABEL=BINARY ...] [--sizes 250,500,1000,2000,4000] [--runs 3]
                  [--pin CPU]

For each size N and each binary: a fresh home tree whose calendar holds N/2 events (the seeded
benchmark calendar, in the synchronisation period) and a groupware with N/2 schedules of every
kind (a fixed number of series on each side, see STANDING_SERIES); a first run (HTTP face: its
additions are many requests) links them all, then an unchanged rerun of that home (local CGI
transport). RUNS rounds, each measuring every size and binary once on a fresh home; medians of
both. Prints the program's own CPU (its child processes, the groupware CGI, not counted), the
requests, T(2N)/T(N), and checks first that every binary leaves the same rows and that a rerun
writes nothing but the calendar row's save.
"""
import argparse
import datetime as dt
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EMULATOR_DIR = os.path.join(ROOT, "tools", "groupware-emulator")
EMULATOR = os.path.join(EMULATOR_DIR, "emulator.py")
sys.path.insert(0, EMULATOR_DIR)
sys.path.insert(0, HERE)

from gwemu import admin, timeforms  # noqa: E402
from gwemu.store import Store  # noqa: E402
import make_calendar  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
# A user's standing meetings do not grow with the number of one-off events: the series on each
# side stay this many at every N. Every addition asks the groupware for what lies in its span,
# and each answer holds every open-ended schedule begun before it (a repeat without an end, and
# a start-only schedule, which the groupware counts as open-ended too), so open-ended schedules
# growing with N would grow every answer with N as well: the groupware's work, not the program's.
STANDING_SERIES = 20


def own_cpu_run(command, env):
    """Runs the command; returns (exit code, its own CPU seconds, its children not counted)."""
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Waiting without reaping keeps the finished process's counters readable.
    os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
    try:
        # Time on the CPU in nanoseconds: the tick counts of stat are too coarse for short reruns.
        with open("/proc/%d/schedstat" % child.pid) as schedstat:
            cpu = int(schedstat.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % child.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / TICKS
    return child.wait(), cpu


def program(binary, home, pin=None):
    """The command of one run for the user; with a CPU, the program runs on that one CPU alone."""
    return (["taskset", "-c", pin] if pin else []) + [binary, "-h", home, "-u", "1"]


def write_ini(home, local, port):
    lines = ["[SETTINGS]", "LOG_LEVEL=INFO", "FILE_PATH=vesk_dn.log", "LOG_DISPLAY=0",
             "SYNCHRONIZE_PERIOD_DAY_BEGIN=1", "SYNCHRONIZE_PERIOD_DAY_END=3", "RESYNCHRONIZE=true"]
    lines += ["ACCESS_METHOD=local"] if local else ["ACCESS_METHOD=http", "HOST_URI=http://127.0.0.1:%d" % port,
                                                     "BASE_PATH=/scripts/cbag"]
    with open(os.path.join(home, "vesk", "bin", "vesk.ini"), "w") as ini:
        ini.write("\r\n".join(lines) + "\r\n")


def make_home(folder, size, today):
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, "vesk", "bin"))
    subprocess.run([sys.executable, os.path.join(ROOT, "demo", "make-home.py"), home], check=True)
    events = size // 2
    text = make_calendar.Maker(7, today - dt.timedelta(days=20), 100, ["Asia/Tokyo"],
                              STANDING_SERIES).calendar(events)
    with sqlite3.connect(os.path.join(home, "vesk", "data", "users", "1", "calendar")) as db:
        db.execute("UPDATE calendar SET data=?", (text,))
    store = Store(os.path.join(home, "ag.exe.db"), create=True)
    store.add_user("1", "demo", "demo", "デモ")
    store.add_user("2", "sato", "sato", "佐藤 花子")
    schedules = size - events
    with store.write():
        for index in range(schedules):
            kinds = admin.demo_schedules(today + dt.timedelta(days=(index * 7) % 90 - 20), "1", "2")
            kind = kinds[index % len(kinds)]
            if (kind["event_type"] == "repeat" or kind["start_only"]) and index >= STANDING_SERIES:
                kind = kinds[0]
            store.insert_schedule(admin.checked(kind), admin.ADMIN)
    store.close()
    subprocess.run([sys.executable, EMULATOR, "make-cgi", os.path.join(home, "ag.exe")], check=True)
    return home


def rows(home):
    data = os.path.join(home, "vesk", "data", "users", "1")
    with sqlite3.connect(os.path.join(data, "calendar_link")) as db:
        links = db.execute("SELECT status,users_id,link_id,link_type,pear_id,pear_type,update_tz,start_tz,end_tz "
                           "FROM calendar_link ORDER BY id").fetchall()
    with sqlite3.connect(os.path.join(data, "calendar")) as db:
        calendar = db.execute("SELECT data, cache FROM calendar").fetchall()
    return links, calendar


# Lines that carry the moment of the run or a new random identity.
VOLATILE = ("UID:", "DTSTAMP:", "LAST-MODIFIED:", "CREATED:", "X-")


def comparable(found):
    """The rows without ids and stamps, so that two runs at different moments compare."""
    links, calendar = found
    shapes = sorted((status, link_type, pear_type, start, end)
                    for status, _, _, link_type, _, pear_type, _, start, end in links)
    text = calendar[0][0].replace("\r\n ", "") if calendar else ""
    lines = sorted(line for line in text.split("\r\n") if not line.startswith(VOLATILE))
    return shapes, lines


def request_count(home):
    store = Store(os.path.join(home, "ag.exe.db"))
    count = len(store.request_log(0))
    store.clear_log()
    store.close()
    return count


def first_run(binary, size, today, folder, pin):
    """A first run over HTTP into a fresh home; returns (home, its own CPU, its requests)."""
    home = make_home(folder, size, today)
    server = subprocess.Popen([sys.executable, EMULATOR, "serve", "--db", os.path.join(home, "ag.exe.db")],
                              stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline())
    try:
        write_ini(home, False, port)
        code, cpu = own_cpu_run(program(binary, home, pin), dict(os.environ, TZ="Asia/Tokyo"))
    finally:
        server.terminate()
        server.wait()
    if code != 0:
        raise SystemExit("%s: first run at N=%d ended with %d" % (binary, size, code))
    return home, cpu, request_count(home)


def measure_once(binary, size, today, pin):
    """One first run on a fresh home, then one unchanged rerun of that home."""
    # Memory-backed when there is one: the measure is CPU, and the emulator's own disk writes
    # would only stretch the wall time of the first runs.
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    folder = tempfile.mkdtemp(prefix="vesk-bench-", dir=shm)
    try:
        home, first, first_requests = first_run(binary, size, today, folder, pin)
        linked = rows(home)
        write_ini(home, True, 0)
        # Not pinned: the groupware CGI processes of the local transport would share the CPU.
        code, rerun = own_cpu_run(program(binary, home), dict(os.environ, TZ="Asia/Tokyo"))
        if code != 0:
            raise SystemExit("%s: rerun at N=%d ended with %d" % (binary, size, code))
        requests = request_count(home)
        if rows(home) != linked:
            raise SystemExit("%s: a rerun at N=%d changed the rows" % (binary, size))
        return {"first": first, "first_requests": first_requests, "rerun": rerun, "requests": requests,
                "links": len(linked[0]), "rows": comparable(linked)}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def summary(done, size, binary):
    """The medians of one size's rounds; every round must have left the same rows."""
    if any(run["rows"] != done[0]["rows"] for run in done):
        raise SystemExit("%s: two first runs at N=%d left other rows" % (binary, size))
    return {"first": statistics.median(run["first"] for run in done), "first_requests": done[-1]["first_requests"],
            "rerun": statistics.median(run["rerun"] for run in done),
            "requests": max(run["requests"] for run in done), "links": done[0]["links"], "rows": done[0]["rows"]}


def bench_parser(default_sizes):
    """The options both synchronisation benchmarks take."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", action="append", required=True, help="LABEL=BINARY")
    parser.add_argument("--sizes", default=default_sizes)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", action="append", default=[], help="LABEL=N: that binary only up to N")
    parser.add_argument("--pin", help="CPU: the program's first runs (over HTTP) run on that one CPU (taskset)")
    return parser


def bench_plan(args):
    """The binaries as (label, path), each label's size limit, and the sizes."""
    binaries = [item.split("=", 1) for item in args.vesk]
    limits = {label: int(n) for label, n in (item.split("=", 1) for item in args.limit)}
    return binaries, limits, [int(s) for s in args.sizes.split(",")]


def in_rounds(binaries, limits, sizes, runs, measure_one, describe):
    """Measures every size and binary once per round, for RUNS rounds; returns each (size, label)'s
    runs, in the plan's order. A slow spell of a shared machine then falls on all sizes alike
    instead of on the runs of one size, and T(2N)/T(N) stays true."""
    planned = [(size, label, binary) for size in sizes for label, binary in binaries
               if size <= limits.get(label, size)]
    done = {(size, label): [] for size, label, _ in planned}
    for round_number in range(1, max(runs, 1) + 1):
        for size, label, binary in planned:
            run = measure_one(binary, size)
            done[(size, label)].append(run)
            print("round %d  N=%-6d %-8s %s" % (round_number, size, label, describe(run)), flush=True)
    return done


def doubling_ratios(done, sizes, key):
    """T(2N)/T(N) of one label's results, for each measured size whose double was measured too."""
    return ["%.2f" % (done[b][key] / max(done[a][key], 1e-9))
            for a, b in zip(sizes, sizes[1:]) if b == 2 * a and a in done and b in done]


def main():
    args = bench_parser("250,500,1000,2000,4000").parse_args()
    binaries, limits, sizes = bench_plan(args)
    today = timeforms.tokyo_today()
    rounds = in_rounds(binaries, limits, sizes, args.runs,
                       lambda binary, size: measure_once(binary, size, today, args.pin),
                       lambda run: "first run %7.2f s CPU   rerun %7.3f s CPU" % (run["first"], run["rerun"]))
    results = {label: {} for label, _ in binaries}
    for size in sizes:
        for label, binary in binaries:
            if (size, label) not in rounds:
                continue
            results[label][size] = summary(rounds[(size, label)], size, binary)
            r = results[label][size]
            print("N=%-5d %-8s links %5d  first run %7.2f s CPU, %5d requests   rerun %7.3f s CPU, %d requests"
                  % (size, label, r["links"], r["first"], r["first_requests"], r["rerun"], r["requests"]), flush=True)
        measured = [label for label, _ in binaries if size in results[label]]
        for label in measured[1:]:
            if results[label][size]["rows"] != results[measured[0]][size]["rows"]:
                print("N=%d: %s leaves other rows than %s" % (size, label, measured[0]))
    print()
    for label, _ in binaries:
        for key, name in (("rerun", "rerun"), ("first", "first run")):
            ratios = doubling_ratios(results[label], sizes, key)
            print("%-8s %-9s T(2N)/T(N): %s" % (label, name, ", ".join(ratios)))
    if len(binaries) > 1:
        for size in sizes:
            if any(size not in results[label] for label, _ in binaries):
                continue
            base = results[binaries[0][0]][size]["rerun"]
            # A share of the first binary's time reads the same whichever of the two is faster.
            line = ", ".join("%s %.2f of it" % (label, results[label][size]["rerun"] / max(base, 1e-9))
                             for label, _ in binaries[1:])
            print("N=%-5d rerun CPU against %s: %s" % (size, binaries[0][0], line))


if __name__ == "__main__":
    main()
