#!/usr/bin/env python3
"""Recurrence expansion of python-dateutil over the benchmark's rules.

    dateutil_peer.py ICAL_BENCH RUNS

Reads the rules and vesk_ical's instances from `ical_bench instances`, checks that dateutil
gives the same instances, then prints the median time of expanding them all.
"""
import datetime as dt
import statistics
import subprocess
import sys
import time

from dateutil.rrule import rrulestr


def parse(text):
    if len(text) == 8:
        return dt.datetime.strptime(text, "%Y%m%d")
    return dt.datetime.strptime(text, "%Y%m%dT%H%M%S")


def expand(start, rule):
    begin = dt.datetime(2020, 1, 1)
    end = dt.datetime(2030, 1, 1)
    out = []
    for t in rrulestr(rule, dtstart=parse(start)):
        if t >= end:
            break
        if t >= begin:
            out.append(t)
    return out


def main():
    bench, runs = sys.argv[1], int(sys.argv[2])
    lines = subprocess.run([bench, "instances"], capture_output=True, text=True, check=True).stdout.splitlines()
    series = [line.split("\t") for line in lines]
    differences = 0
    for start, rule, ours in series:
        fmt = "%Y%m%d" if len(start) == 8 else "%Y%m%dT%H%M%S"
        theirs = " ".join(t.strftime(fmt) for t in expand(start, rule))
        if theirs != ours:
            differences += 1
            print("differ: %s %s" % (start, rule), file=sys.stderr)
    print("dateutil agreement: %d rules, same instances: %s" % (len(series), "NO" if differences else "yes"))
    times = []
    for _ in range(runs):
        begin = time.process_time()
        for start, rule, _ in series:
            expand(start, rule)
        times.append((time.process_time() - begin) * 1000)
    print("%-14s %8.2f ms (python-dateutil)" % ("recurrence", statistics.median(times)))


if __name__ == "__main__":
    main()
