#!/usr/bin/env python3
"""The first run the other way: N new groupware schedules into an empty calendar.

    sync_into_calendar.py --vesk LABEL=BINARY [--vesk ...] [--sizes 12500,25000,50000,100000] [--http]
                          [--runs 3] [--limit LABEL=N] [--pin CPU]

For each size N and each binary: a fresh home tree whose calendar is empty and a groupware with N
one-off schedules of the user spread over the synchronisation period (timed ones of several
lengths, every tenth a whole day), then one run over the local CGI transport (or the emulator's
HTTP server with --http), in --runs rounds that each measure every size and binary once. Prints
the medians of the wall time and of the program's own CPU (its child processes not counted), the
events made, and T(2N)/T(N) of the own CPU. --limit runs that binary only up to N (code measured
against may be quadratic); --pin runs the program on that one CPU (meant with --http: the local
transport's CGI processes would share it).
"""
import datetime as dt
import os
import random
import shutil
import statistics
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EMULATOR_DIR = os.path.join(ROOT, "tools", "groupware-emulator")
EMULATOR = os.path.join(EMULATOR_DIR, "emulator.py")
sys.path.insert(0, EMULATOR_DIR)
sys.path.insert(0, HERE)

from gwemu import admin, timeforms  # noqa: E402
from gwemu.store import Store  # noqa: E402
from sync_bench import (bench_parser, bench_plan, doubling_ratios, in_rounds, own_cpu_run,  # noqa: E402
                        program, write_ini)


def make_home(folder, size, today):
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, "vesk", "bin"))
    subprocess.run([sys.executable, os.path.join(ROOT, "demo", "make-home.py"), home], check=True)
    with sqlite3.connect(os.path.join(home, "vesk", "data", "users", "1", "calendar")) as db:
        db.execute("UPDATE calendar SET data=?",
                   ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//vesk bench//EN\r\nEND:VCALENDAR\r\n",))
    store = Store(os.path.join(home, "ag.exe.db"), create=True)
    store.add_user("1", "demo", "demo", "デモ")
    me = {"type": "user", "id": "1", "order": "0"}
    base = {"event_type": "normal", "public_type": "public", "plan": "", "description": "", "timezone": "Asia/Tokyo",
            "allday": False, "start_only": False, "customer": None, "repeat_info": None, "members": [me],
            "datetimes": [], "dates": []}
    rng = random.Random(size)
    with store.write():
        for index in range(size):
            # Over the period (a month back, three ahead), at any quarter of working hours, as a
            # user's are.
            day = today + dt.timedelta(days=rng.randrange(-25, 85))
            fields = dict(base, detail="予定 %d" % index, description="bench %d" % index)
            if index % 10 == 9:
                fields.update(allday=True, dates=[{"start": str(day), "end": str(day)}])
            else:
                start = dt.datetime.combine(day, dt.time(rng.randrange(8, 20), rng.randrange(4) * 15))
                end = start + dt.timedelta(minutes=30 * rng.randrange(1, 4))
                fields["datetimes"] = [{"start": start.strftime("%Y-%m-%dT%H:%M:%S"),
                                        "end": end.strftime("%Y-%m-%dT%H:%M:%S"), "facility_id": ""}]
            store.insert_schedule(admin.checked(fields), admin.ADMIN)
    store.close()
    subprocess.run([sys.executable, EMULATOR, "make-cgi", os.path.join(home, "ag.exe")], check=True)
    return home


def events_made(home):
    with sqlite3.connect(os.path.join(home, "vesk", "data", "users", "1", "calendar")) as db:
        return db.execute("SELECT data FROM calendar").fetchone()[0].count("BEGIN:VEVENT")


def measure(binary, size, today, http, pin):
    folder = tempfile.mkdtemp(prefix="vesk-bench-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        home = make_home(folder, size, today)
        env = dict(os.environ, TZ="Asia/Tokyo")
        server = None
        if http:
            server = subprocess.Popen([sys.executable, EMULATOR, "serve", "--db", os.path.join(home, "ag.exe.db")],
                                      stdout=subprocess.PIPE, text=True)
            write_ini(home, False, int(server.stdout.readline()))
        else:
            write_ini(home, True, 0)
        try:
            began = time.monotonic()
            code, cpu = own_cpu_run(program(binary, home, pin), env)
            wall = time.monotonic() - began
        finally:
            if server is not None:
                server.terminate()
                server.wait()
        if code != 0:
            raise SystemExit("%s: run at N=%d ended with %d" % (binary, size, code))
        return {"wall": wall, "cpu": cpu, "events": events_made(home)}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = bench_parser("12500,25000,50000,100000")
    parser.add_argument("--http", action="store_true")
    args = parser.parse_args()
    binaries, limits, sizes = bench_plan(args)
    today = timeforms.tokyo_today()
    rounds = in_rounds(binaries, limits, sizes, args.runs,
                       lambda binary, size: measure(binary, size, today, args.http, args.pin),
                       lambda run: "own CPU %8.2f s" % run["cpu"])
    results = {label: {} for label, _ in binaries}
    for (size, label), done in rounds.items():
        r = results[label][size] = {"events": done[0]["events"],
                                    "wall": statistics.median(x["wall"] for x in done),
                                    "cpu": statistics.median(x["cpu"] for x in done)}
        print("N=%-6d %-8s events %6d  wall %8.2f s  own CPU %8.2f s" % (size, label, r["events"], r["wall"],
                                                                       r["cpu"]), flush=True)
    for label, _ in binaries:
        print("%-8s own CPU T(2N)/T(N): %s" % (label, ", ".join(doubling_ratios(results[label], sizes, "cpu"))))


if __name__ == "__main__":
    main()
