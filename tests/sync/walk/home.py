"""A home tree in a temporary folder with one user, the groupware emulator installed as the
CGI program of the local transport, and runs of the real vesk_dn program against it."""
import datetime
import glob
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

import calendar_text

SOURCE_DIR = os.environ.get("VESK_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..")))
BINARY_DIR = os.environ.get("VESK_BINARY_DIR", os.path.join(SOURCE_DIR, "build-test"))
EMULATOR = os.path.join(SOURCE_DIR, "tools", "groupware-emulator", "emulator.py")
PROGRAM = os.environ.get("VESK_DN", os.path.join(BINARY_DIR, "vesk_dn"))

GROUPWARE_ID = "7"
LOGIN = "hanako"
PASSWORD = "pa$$-word"
USERS_ID = 1
# The program's built-in default key; the stored password is enciphered with it.
PASSWORD_KEY = b"HqZtLmWvNcRbXyPkEsJf"

TABLES = {
    "users": "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger INTEGER "
             "NOT NULL DEFAULT 0, dn_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, update_datetime "
             "TEXT NOT NULL, version_no INTEGER DEFAULT 1)",
    "user": "CREATE TABLE user(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
            "NULL, calendar_id TEXT, calendar_password TEXT, calendar_url TEXT, calendar_auth_type INTEGER NOT "
            "NULL DEFAULT 1, version_no INTEGER)",
    "cybozu_user": "CREATE TABLE cybozu_user (  id INTEGER PRIMARY KEY, users_id INTEGER NOT NULL DEFAULT 0, "
                   "cb_user_id INTEGER NOT NULL DEFAULT 0, login_id TEXT, password TEXT, name TEXT, mail_address "
                   "TEXT, rss_id TEXT, stoken TEXT, authority INTEGER)",
    "calendar": "CREATE TABLE calendar(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id "
                "INTEGER NOT NULL, data TEXT, cache TEXT, register_datetime TEXT, update_datetime TEXT, version_no "
                "INTEGER)",
}

WRITE_ACTIONS_PREFIXES = ("ScheduleAdd", "ScheduleModify", "ScheduleRemove", "ScheduleLeave")

# Debian's libfaketime: the programs a walk runs read a clock moved by whole days, so that a walk can
# take another "today" without a switch in the program. None when it is not installed.
FAKETIME = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)


def clock_env(days):
    """The environment of a program whose clock runs `days` days off the machine's."""
    if not days:
        return {}
    if FAKETIME is None:
        raise RuntimeError("a walk with another today needs libfaketime (the faketime package)")
    asan = os.environ.get("ASAN_OPTIONS", "")
    # The sanitiser's runtime is not first among the preloaded libraries then; it works all the same.
    return {"LD_PRELOAD": FAKETIME, "FAKETIME": "%+dd" % days, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}


def stored_password(clear):
    """The enciphered form the program decodes: the counter-mode transform, NUL written as "\\0"."""
    key = PASSWORD_KEY[:16].hex()
    cipher = subprocess.run(["openssl", "enc", "-aes-128-ctr", "-nosalt", "-K", key, "-iv", key],
                            input=clear.encode(), capture_output=True, check=True).stdout
    if b"\\0" in cipher:
        raise ValueError("choose another test password")
    return cipher.replace(b"\0", b"\\0")


class Home:
    def __init__(self, today=None):
        """`today`: the day (Tokyo) the walk and every program it runs take for today; the
        machine's when None."""
        days = (today - datetime.datetime.now(calendar_text.TOKYO).date()).days if today is not None else 0
        self.env = dict(os.environ, TZ="Asia/Tokyo", **clock_env(days))
        calendar_text.set_clock_offset(days)
        self.path = tempfile.mkdtemp(prefix="vesk-walk-")
        self.vesk = os.path.join(self.path, "vesk")
        self.user_dir = os.path.join(self.vesk, "data", "users", str(USERS_ID))
        os.makedirs(os.path.join(self.vesk, "bin"))
        os.makedirs(self.user_dir)
        with open(os.path.join(self.vesk, "bin", "vesk.ini"), "w", newline="") as ini:
            # A walk's user may delete every event on purpose: the guard against a lost calendar
            # would stop that run.
            ini.write("[SETTINGS]\r\nLOG_LEVEL=INFO\r\nFILE_PATH=walk.log\r\nACCESS_METHOD=local\r\n"
                      "ALLOW_REMOVING_ALL_SCHEDULES=true\r\n")
        packed = os.path.join(BINARY_DIR, "tools", "groupware-emulator", "ag.exe")
        if os.path.exists(packed):
            shutil.copy(packed, os.path.join(self.path, "ag.exe"))
        else:
            subprocess.run([sys.executable, EMULATOR, "make-cgi", os.path.join(self.path, "ag.exe")], check=True)
        os.chmod(os.path.join(self.path, "ag.exe"), 0o755)
        self.emulator("init")
        self.emulator("add-user", "--id", GROUPWARE_ID, "--login", LOGIN, "--password", PASSWORD,
                      "--name", "Hanako")
        self._sql(os.path.join(self.vesk, "data", "users", "users"), "users",
                  "INSERT INTO users (id, status, dn_user_id, register_datetime, update_datetime) VALUES "
                  "(?, 20, ?, datetime('now','localtime'), datetime('now','localtime'))", (USERS_ID, GROUPWARE_ID))
        self._sql(self._file("user"), "user",
                  "INSERT INTO user (status, users_id, calendar_url) VALUES (10, ?, ?)",
                  (USERS_ID, "https://calendar.example/"))
        self._sql(self._file("cybozu_user"), "cybozu_user",
                  "INSERT INTO cybozu_user (users_id, login_id, password, authority) VALUES "
                  "(?, ?, CAST(? AS TEXT), 0)", (USERS_ID, LOGIN, stored_password(PASSWORD)))
        self._sql(self._file("calendar"), "calendar",
                  "INSERT INTO calendar (status, users_id, data, cache, register_datetime, update_datetime) "
                  "VALUES (1, ?, '', '', datetime('now','localtime'), datetime('now','localtime'))", (USERS_ID,))

    def close(self):
        calendar_text.set_clock_offset(0)
        shutil.rmtree(self.path, ignore_errors=True)

    def _file(self, name):
        return os.path.join(self.user_dir, name)

    @staticmethod
    def _sql(file, table, statement, values):
        with sqlite3.connect(file) as db:
            db.execute(TABLES[table])
            db.execute(statement, values)
        db.close()

    # The groupware's own screens: the emulator's admin commands.
    def emulator(self, command, *arguments, input_text=None):
        done = subprocess.run([sys.executable, EMULATOR, command, "--db", os.path.join(self.path, "ag.exe.db")]
                              + list(arguments), input=input_text, capture_output=True, text=True, env=self.env)
        if done.returncode != 0:
            raise RuntimeError("emulator %s failed: %s" % (command, done.stderr))
        return done.stdout

    def schedules(self):
        """The user's live schedules as the dump shows them."""
        return [s for s in json.loads(self.emulator("dump"))["schedules"] if not s.get("deleted")
                and any(m["type"] == "user" and m["id"] == GROUPWARE_ID for m in s["members"])]

    def add_schedule(self, schedule):
        schedule = dict(schedule, members=[{"type": "user", "id": GROUPWARE_ID}])
        return json.loads(self.emulator("add-schedule", "--json", json.dumps(schedule)))["id"]

    def modify_schedule(self, sid, fields):
        self.emulator("modify-schedule", "--id", sid, "--json", json.dumps(fields))

    def delete_schedule(self, sid):
        self.emulator("delete-schedule", "--id", sid)

    def groupware_requests(self):
        """The actions of every request since the log was last cleared, in order, and clears it."""
        entries = json.loads(self.emulator("log"))
        self.emulator("log", "--clear")
        return [e["action"] for e in entries]

    def groupware_writes(self):
        """The writing requests since the log was last cleared, and clears it."""
        return [a for a in self.groupware_requests() if a.startswith(WRITE_ACTIONS_PREFIXES)]

    # The calendar side: the user's calendar row, as calendar clients leave it.
    def calendar_text(self):
        with sqlite3.connect(self._file("calendar")) as db:
            row = db.execute("SELECT data FROM calendar WHERE users_id=?", (USERS_ID,)).fetchone()
        db.close()
        return row[0] or ""

    def put_calendar_text(self, text):
        with sqlite3.connect(self._file("calendar")) as db:
            db.execute("UPDATE calendar SET data=?, update_datetime=datetime('now','localtime') WHERE users_id=?",
                       (text, USERS_ID))
        db.close()

    def link_rows(self):
        file = self._file("calendar_link")
        if not os.path.exists(file):
            return []
        with sqlite3.connect(file) as db:
            rows = db.execute("SELECT link_id, link_type, pear_id, pear_type, update_tz, start_tz, end_tz "
                              "FROM calendar_link ORDER BY link_type, link_id").fetchall()
        db.close()
        return rows

    def log_lines(self):
        try:
            with open(os.path.join(self.vesk, "bin", "walk.log"), "rb") as log:
                return log.read().decode("cp932", "replace")
        except FileNotFoundError:
            return ""

    def run(self, extra_env=None):
        """One run of the program for the user; returns its exit code."""
        env = dict(self.env)
        env.update(extra_env or {})
        done = subprocess.run([PROGRAM, "--HOME", self.path, "--USERS-ID", str(USERS_ID)], env=env,
                              capture_output=True, timeout=300)
        self.last_output = done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
        calendar_text.edits_after(calendar_text.now())
        return done.returncode
