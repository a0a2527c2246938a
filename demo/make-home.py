#!/usr/bin/env python3
"""Makes the demo user's rows in a copy of the demo home tree.

    make-home.py HOME [--users-id 1] [--groupware-id 1] [--login demo] [--password demo]

Writes the users, user, groupware credential and calendar rows that vesk_dn reads, with a
calendar of a few events around today (Tokyo time). The tables are made as vesk_dn makes them.
Called again with another --users-id, it adds that user to the home; a user the home already
has is refused and nothing is written.
"""
import argparse
import datetime
import os
import sqlite3
import subprocess

PASSWORD_KEY = b"HqZtLmWvNcRbXyPkEsJf"  # the program's default PASSWORD_KEY

TABLES = {
    "users": "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER NOT NULL "
             "DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, "
             "version_no INTEGER DEFAULT 1)",
    "user": "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT NULL, "
            "calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, calendar_auth_type INTEGER NOT NULL DEFAULT "
            "1, version_no INTEGER)",
    "cybozu_user": "CREATE TABLE cybozu_user (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, cb_user_id "
                   "INTEGER NOT NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, mail_address TEXT, rss_id TEXT, "
                   "stoken TEXT, authority INTEGER)",
    "calendar": "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
                "NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, version_no INTEGER)",
}


def stored_password(clear):
    """AES-128 in counter mode with the key's first 16 bytes as key and counter; NUL as "\\0"."""
    key = PASSWORD_KEY[:16].hex()
    cipher = subprocess.run(["openssl", "enc", "-aes-128-ctr", "-K", key, "-iv", key, "-nosalt"],
                            input=clear.encode("utf-8"), capture_output=True, check=True).stdout
    if b"\\0" in cipher:
        raise SystemExit("choose another demo password")
    return cipher.replace(b"\x00", b"\\0")


def has_table(db, name):
    return db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", (name,)).fetchone() is not None


def table(path, name):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    db = sqlite3.connect(path)
    if not has_table(db, name):
        db.execute(TABLES[name])
    return db


def existing_user(users_path, user_dir, users_id):
    """Why the home already has this user, or None."""
    if os.path.exists(users_path):
        db = sqlite3.connect(users_path)
        try:
            if has_table(db, "users") and db.execute("SELECT 1 FROM users WHERE id = ?", (users_id,)).fetchone():
                return "a users row with id %d in %s" % (users_id, users_path)
        finally:
            db.close()
    files = [name for name in ("user", "cybozu_user", "calendar") if os.path.exists(os.path.join(user_dir, name))]
    if files:
        return "the files %s in %s" % (", ".join(files), user_dir)
    return None


def calendar_text(today):
    def day(offset):
        return (today + datetime.timedelta(days=offset)).strftime("%Y%m%d")

    def event(uid, summary, start, end, extra=""):
        return ("BEGIN:VEVENT\r\nUID:%s\r\nDTSTAMP:20240101T000000Z\r\n%s\r\n%s\r\nSUMMARY:%s\r\n%s"
                "LAST-MODIFIED:20240101T000000Z\r\nEND:VEVENT\r\n" % (uid, start, end, summary, extra))

    timed = "DTSTART;TZID=Asia/Tokyo:%sT%s"
    timed_end = "DTEND;TZID=Asia/Tokyo:%sT%s"
    events = [
        event("dentist@demo.example", "Dentist", timed % (day(2), "150000"), timed_end % (day(2), "160000"),
              "LOCATION:Ekimae clinic\r\n"),
        event("lunch@demo.example", "Lunch with Sato", timed % (day(3), "120000"), timed_end % (day(3), "130000")),
        event("holiday@demo.example", "Day off", "DTSTART;VALUE=DATE:" + day(9), "DTEND;VALUE=DATE:" + day(10),
              "CLASS:PRIVATE\r\n"),
        event("gym@demo.example", "Gym", timed % (day(1), "190000"), timed_end % (day(1), "200000"),
              "RRULE:FREQ=WEEKLY;BYDAY=" + ["MO", "TU", "WE", "TH", "FR", "SA", "SU"][(today + datetime.timedelta(days=1)).weekday()] +
              ";UNTIL=" + day(60) + "T000000Z\r\n"),
    ]
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//vesk demo//EN\r\n" + "".join(events) + "END:VCALENDAR\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("home")
    parser.add_argument("--users-id", type=int, default=1)
    parser.add_argument("--groupware-id", type=int, default=1)
    parser.add_argument("--login", default="demo")
    parser.add_argument("--password", default="demo")
    args = parser.parse_args()

    data = os.path.join(args.home, "vesk", "data", "users")
    user_dir = os.path.join(data, str(args.users_id))
    now = "datetime('now','localtime')"
    found = existing_user(os.path.join(data, "users"), user_dir, args.users_id)
    if found:
        raise SystemExit("make-home.py: user %d is in the home already (%s); nothing was written"
                         % (args.users_id, found))
    with table(os.path.join(data, "users"), "users") as db:
        db.execute("INSERT INTO users (id, status, dn_user_id, register_datetime, update_datetime) "
                   "VALUES (?, 20, ?, %s, %s)" % (now, now), (args.users_id, args.groupware_id))
    with table(os.path.join(user_dir, "user"), "user") as db:
        db.execute("INSERT INTO user (status, users_id, calendar_url) VALUES (10, ?, ?)",
                   (args.users_id, "https://calendar.demo.example/demo/"))
    with table(os.path.join(user_dir, "cybozu_user"), "cybozu_user") as db:
        db.execute("INSERT INTO cybozu_user (users_id, cb_user_id, login_id, password, authority) VALUES (?, ?, ?, ?, 0)",
                   (args.users_id, args.groupware_id, args.login, stored_password(args.password)))
    today = (datetime.datetime.utcnow() + datetime.timedelta(hours=9)).date()
    with table(os.path.join(user_dir, "calendar"), "calendar") as db:
        db.execute("INSERT INTO calendar (status, users_id, data, cache, register_datetime, update_datetime) "
                   "VALUES (1, ?, ?, '', %s, %s)" % (now, now), (args.users_id, calendar_text(today)))


if __name__ == "__main__":
    main()
