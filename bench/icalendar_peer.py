#!/usr/bin/env python3
"""Parse + write of a calendar with python3-icalendar.

    icalendar_peer.py FILE RUNS

Checks first that every component comes back, then prints the median time.
"""
import statistics
import sys
import time

import icalendar


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        text = f.read()
    calendar = icalendar.Calendar.from_ical(text)
    again = icalendar.Calendar.from_ical(calendar.to_ical())
    same = len(list(calendar.walk())) == len(list(again.walk()))
    print("python3-icalendar agreement: %d components back: %s" % (len(list(again.walk())), "yes" if same else "NO"))
    times = []
    for _ in range(max(1, min(runs, 3))):
        begin = time.process_time()
        icalendar.Calendar.from_ical(text).to_ical()
        times.append((time.process_time() - begin) * 1000)
    print("%-14s %8.1f ms (python3-icalendar)" % ("parse+write", statistics.median(times)))


if __name__ == "__main__":
    main()
