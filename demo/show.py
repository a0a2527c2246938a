#!/usr/bin/env python3
"""Prints what the demo user has on both sides: the calendar row's events, the groupware
emulator's schedules of the user, and the link rows that pair them.

    show.py HOME EMULATOR [--users-id 1] [--groupware-id 1]
"""
import argparse
import json
import os
import sqlite3
import subprocess


def unfold(text):
    return text.replace("\r\n ", "").replace("\r\n\t", "").split("\r\n")


def calendar_events(home, users_id):
    path = os.path.join(home, "vesk", "data", "users", str(users_id), "calendar")
    row = sqlite3.connect(path).execute("SELECT data FROM calendar WHERE users_id = ?", (users_id,)).fetchone()
    events, current = [], None
    for line in unfold(row[0] if row and row[0] else ""):
        if line == "BEGIN:VEVENT":
            current = {}
        elif line == "END:VEVENT" and current is not None:
            events.append(current)
            current = None
        elif current is not None and ":" in line:
            name, value = line.split(":", 1)
            current.setdefault(name.split(";")[0], value)
    return events


def schedules(emulator, store, groupware_id):
    dump = json.loads(subprocess.run(["python3", emulator, "dump", "--db", store], capture_output=True,
                                     check=True, text=True).stdout)
    return [s for s in dump["schedules"] if not s.get("deleted")
            and any(m["type"] == "user" and m["id"] == str(groupware_id) for m in s["members"])]


def when(schedule):
    condition = (schedule.get("repeat_info") or {}).get("condition")
    if condition:
        return "%s from %s %s-%s" % (condition["type"], condition["start_date"], condition["start_time"],
                                     condition["end_time"])
    if schedule["datetimes"]:
        return ", ".join("%s..%s" % (d["start"], d["end"][11:]) for d in schedule["datetimes"])
    if schedule["dates"]:
        return "%s..%s (all day)" % (schedule["dates"][0]["start"], schedule["dates"][0]["end"])
    return ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("home")
    parser.add_argument("emulator")
    parser.add_argument("--users-id", type=int, default=1)
    parser.add_argument("--groupware-id", type=int, default=1)
    args = parser.parse_args()

    events = calendar_events(args.home, args.users_id)
    print("  calendar: %d events" % len(events))
    for e in sorted(events, key=lambda e: e.get("DTSTART", "")):
        extra = "  RRULE " + e["RRULE"] if "RRULE" in e else ""
        print("    %-16s %-30s%s" % (e.get("DTSTART", ""), e.get("SUMMARY", ""), extra))
    found = schedules(args.emulator, os.path.join(args.home, "ag.exe.db"), args.groupware_id)
    print("  groupware: %d schedules" % len(found))
    for s in sorted(found, key=lambda s: int(s["id"])):
        print("    #%-3s %-9s %-24s %s" % (s["id"], s["event_type"], s["detail"], when(s)))
    link_path = os.path.join(args.home, "vesk", "data", "users", str(args.users_id), "calendar_link")
    if os.path.exists(link_path):
        rows = sqlite3.connect(link_path).execute(
            "SELECT link_type, pear_type, COUNT(*) FROM calendar_link GROUP BY link_type, pear_type").fetchall()
        print("  link rows: " + (", ".join("%s %s: %d" % r for r in rows) if rows else "none"))
    else:
        print("  link rows: none")


if __name__ == "__main__":
    main()
