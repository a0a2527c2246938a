"""The emulator's state: one SQLite file shared by the CGI runs, the server and the admin commands."""
import contextlib
import json
import os
import sqlite3

from . import timeforms

DB_ENV = "GROUPWARE_EMULATOR_DB"

SCHEMA = """
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
    gw_id TEXT PRIMARY KEY, login TEXT NOT NULL UNIQUE,
    password TEXT NOT NULL, display_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS schedules (
    id INTEGER PRIMARY KEY AUTOINCREMENT, version INTEGER NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0, changed_by TEXT NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, version INTEGER NOT NULL,
    sender TEXT NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS request_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, face TEXT NOT NULL,
    action TEXT NOT NULL, login TEXT NOT NULL, params TEXT NOT NULL,
    outcome TEXT NOT NULL, cause TEXT NOT NULL, transport TEXT NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS injections (
    id INTEGER PRIMARY KEY AUTOINCREMENT, action TEXT NOT NULL, kind TEXT NOT NULL,
    value TEXT NOT NULL, remaining INTEGER, after_action INTEGER NOT NULL,
    face TEXT NOT NULL, match TEXT NOT NULL);
"""

DEFAULT_SETTINGS = {
    "missing_ids": "omit",         # ScheduleGetEventsById for unknown ids: "omit" or "fault"
    "event_reserve_unit": "15",
    "datetime_style": "local",     # "local", "utc" ("Z") or "offset" ("+09:00")
    "last_version": "0",
}
SETTING_CHOICES = {
    "missing_ids": ("omit", "fault"),
    "datetime_style": timeforms.DATETIME_STYLES,
}


class StoreError(Exception):
    pass


def db_path_from(option=None):
    path = option or os.environ.get(DB_ENV)
    if not path:
        raise StoreError("no store given: use --db or set %s" % DB_ENV)
    return path


class Store:
    def __init__(self, path, create=False):
        if not create and not os.path.exists(path):
            raise StoreError("store not found: %s" % path)
        self.path = path
        self.db = sqlite3.connect(path, timeout=30, isolation_level=None)
        self.db.row_factory = sqlite3.Row
        if create:
            self.db.execute("PRAGMA journal_mode=WAL")
            self.db.executescript(SCHEMA)
            with self.write():
                for key, value in DEFAULT_SETTINGS.items():
                    self.db.execute("INSERT OR IGNORE INTO settings VALUES (?, ?)", (key, value))

    def close(self):
        self.db.close()

    @contextlib.contextmanager
    def write(self):
        """One writer at a time across processes, so version stamps never repeat."""
        self.db.execute("BEGIN IMMEDIATE")
        try:
            yield self.db
        except BaseException:
            self.db.execute("ROLLBACK")
            raise
        self.db.execute("COMMIT")

    # settings
    def setting(self, key):
        row = self.db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
        return row["value"] if row else DEFAULT_SETTINGS.get(key, "")

    def set_setting(self, key, value):
        if key not in DEFAULT_SETTINGS or key == "last_version":
            raise StoreError("unknown setting: %s" % key)
        choices = SETTING_CHOICES.get(key)
        if choices and value not in choices:
            raise StoreError("%s must be one of %s" % (key, ", ".join(choices)))
        if key == "event_reserve_unit" and not value.lstrip("-").isdigit():
            raise StoreError("event_reserve_unit must be an integer")
        with self.write():
            self.db.execute("INSERT OR REPLACE INTO settings VALUES (?, ?)", (key, value))

    def next_version(self):
        """Seconds since 1970, strictly above every earlier stamp; call inside write()."""
        version = max(timeforms.epoch_now(), int(self.setting("last_version")) + 1)
        self.db.execute("INSERT OR REPLACE INTO settings VALUES ('last_version', ?)", (str(version),))
        return version

    # users
    def add_user(self, gw_id, login, password, display_name):
        try:
            with self.write():
                self.db.execute("INSERT INTO users VALUES (?, ?, ?, ?)",
                                (gw_id, login, password, display_name))
        except sqlite3.IntegrityError:
            raise StoreError("user id or login name already taken: %s / %s" % (gw_id, login))

    def set_password(self, login, password):
        with self.write():
            if self.db.execute("UPDATE users SET password = ? WHERE login = ?",
                               (password, login)).rowcount != 1:
                raise StoreError("no such login: %s" % login)

    def user_by_login(self, login):
        return self.db.execute("SELECT * FROM users WHERE login = ?", (login,)).fetchone()

    def user_by_id(self, gw_id):
        return self.db.execute("SELECT * FROM users WHERE gw_id = ?", (gw_id,)).fetchone()

    def users(self):
        return [dict(r) for r in self.db.execute("SELECT * FROM users ORDER BY gw_id")]

    # schedules (data holds everything but id and version)
    @staticmethod
    def _schedule(row):
        event = json.loads(row["data"])
        event["id"] = str(row["id"])
        event["version"] = str(row["version"])
        return event

    def schedule(self, sid, include_deleted=False):
        if not str(sid).isdigit():
            return None
        row = self.db.execute("SELECT * FROM schedules WHERE id = ?", (int(sid),)).fetchone()
        if row is None or (row["deleted"] and not include_deleted):
            return None
        return self._schedule(row)

    def live_schedules(self):
        rows = self.db.execute("SELECT * FROM schedules WHERE deleted = 0 ORDER BY id")
        return [self._schedule(r) for r in rows]

    def insert_schedule(self, event, changed_by):
        """Stores a new schedule; returns it with its id and version. Call inside write()."""
        version = self.next_version()
        cur = self.db.execute(
            "INSERT INTO schedules (version, changed_by, data) VALUES (?, ?, ?)",
            (version, changed_by, _data(event)))
        return self.schedule(cur.lastrowid)

    def update_schedule(self, event, changed_by):
        """Replaces a stored schedule by id with a new version. Call inside write()."""
        version = self.next_version()
        self.db.execute("UPDATE schedules SET version = ?, changed_by = ?, data = ? WHERE id = ?",
                        (version, changed_by, _data(event), int(event["id"])))
        return self.schedule(event["id"])

    def delete_schedule(self, sid, changed_by):
        """Marks a schedule deleted (it stays in the dump). Call inside write()."""
        self.db.execute("UPDATE schedules SET version = ?, changed_by = ?, deleted = 1 WHERE id = ?",
                        (self.next_version(), changed_by, int(sid)))

    # messages
    def add_message(self, sender, thread):
        """Call inside write()."""
        cur = self.db.execute("INSERT INTO messages (version, sender, data) VALUES (?, ?, ?)",
                              (self.next_version(), sender, json.dumps(thread, ensure_ascii=False)))
        return self.db.execute("SELECT * FROM messages WHERE id = ?", (cur.lastrowid,)).fetchone()

    # request log
    def log_request(self, entry):
        with self.write():
            self.db.execute(
                "INSERT INTO request_log"
                " (time, face, action, login, params, outcome, cause, transport, body)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                (timeforms.tokyo_now().strftime("%Y-%m-%dT%H:%M:%S"), entry["face"],
                 entry.get("action", ""), entry.get("login", ""),
                 json.dumps(entry.get("params", {}), ensure_ascii=False),
                 entry.get("outcome", ""), entry.get("cause", ""),
                 json.dumps(entry.get("transport", {}), ensure_ascii=False),
                 entry.get("body", "")))

    def request_log(self, since=0, action=None):
        sql = "SELECT * FROM request_log WHERE id > ?"
        args = [since]
        if action:
            sql += " AND action = ?"
            args.append(action)
        out = []
        for row in self.db.execute(sql + " ORDER BY id", args):
            entry = dict(row)
            entry["params"] = json.loads(entry["params"])
            entry["transport"] = json.loads(entry["transport"])
            out.append(entry)
        return out

    def clear_log(self):
        with self.write():
            self.db.execute("DELETE FROM request_log")

    # failure injection
    def add_injection(self, action, kind, value, remaining, after_action, face, match):
        with self.write():
            cur = self.db.execute(
                "INSERT INTO injections (action, kind, value, remaining, after_action, face, match)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)",
                (action, kind, value, remaining, int(after_action), face, match))
            return cur.lastrowid

    def take_injection(self, action, face, body):
        """The first armed injection that fits this request; a counted one is used up."""
        with self.write():
            rows = self.db.execute(
                "SELECT * FROM injections WHERE (action = ? OR action = '*')"
                " AND (face = ? OR face = 'any') ORDER BY id", (action, face)).fetchall()
            for row in rows:
                if row["match"] and row["match"] not in body:
                    continue
                if row["kind"] == "kill_caller" and int(row["value"] or 1) > 1:
                    # Counts down to the request that kills.
                    self.db.execute("UPDATE injections SET value = ? WHERE id = ?",
                                    (str(int(row["value"]) - 1), row["id"]))
                    continue
                if row["remaining"] is not None:
                    if row["remaining"] <= 1:
                        self.db.execute("DELETE FROM injections WHERE id = ?", (row["id"],))
                    else:
                        self.db.execute("UPDATE injections SET remaining = remaining - 1"
                                        " WHERE id = ?", (row["id"],))
                return dict(row)
        return None

    def clear_injections(self):
        with self.write():
            self.db.execute("DELETE FROM injections")

    def dump(self):
        schedules = []
        for row in self.db.execute("SELECT * FROM schedules ORDER BY id"):
            event = self._schedule(row)
            event["deleted"] = bool(row["deleted"])
            event["changed_by"] = row["changed_by"]
            schedules.append(event)
        messages = []
        for row in self.db.execute("SELECT * FROM messages ORDER BY id"):
            message = json.loads(row["data"])
            message.update(id=str(row["id"]), version=str(row["version"]), sender=row["sender"])
            messages.append(message)
        return {
            "settings": {r["key"]: r["value"] for r in self.db.execute("SELECT * FROM settings")},
            "users": self.users(),
            "schedules": schedules,
            "messages": messages,
            "injections": [dict(r) for r in self.db.execute("SELECT * FROM injections ORDER BY id")],
        }


def _data(event):
    body = {k: v for k, v in event.items() if k not in ("id", "version")}
    return json.dumps(body, ensure_ascii=False, sort_keys=True)
