"""demo/make-home.py makes a home of several users: each call adds one user and keeps the others;
a user the home already has is refused and nothing is written."""
import glob
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("VESK_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MAKE_HOME = os.path.join(ROOT, "demo", "make-home.py")
EMULATOR = os.path.join(ROOT, "tools", "groupware-emulator", "emulator.py")


def make_home(home, users_id, groupware_id, login):
    return subprocess.run([sys.executable, MAKE_HOME, home, "--users-id", str(users_id), "--groupware-id",
                           str(groupware_id), "--login", login, "--password", login],
                          capture_output=True, text=True)


def files_of(home):
    """Every file of the home's data folder with its bytes."""
    found = {}
    for path in glob.glob(os.path.join(home, "vesk", "data", "**"), recursive=True):
        if os.path.isfile(path):
            with open(path, "rb") as f:
                found[os.path.relpath(path, home)] = f.read()
    return found


def rows(path, sql):
    db = sqlite3.connect(path)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


class MakeHome(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vesk-demo-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.home = os.path.join(self.folder, "home")
        shutil.copytree(os.path.join(ROOT, "demo", "home"), self.home)
        self.users = os.path.join(self.home, "vesk", "data", "users")

    def make(self, users_id, groupware_id, login):
        made = make_home(self.home, users_id, groupware_id, login)
        self.assertEqual(made.returncode, 0, made.stderr)

    def test_adds_a_user_to_a_home_that_has_others(self):
        self.make(1, 1, "demo")
        first = {k: v for k, v in files_of(self.home).items() if k.startswith(os.path.join("vesk", "data", "users", "1"))}
        self.make(2, 3, "suzuki")
        self.assertEqual(rows(os.path.join(self.users, "users"), "SELECT id, status, dn_user_id FROM users ORDER BY id"),
                         [(1, 20, 1), (2, 20, 3)])
        self.assertEqual(rows(os.path.join(self.users, "2", "cybozu_user"), "SELECT users_id, cb_user_id, login_id "
                              "FROM cybozu_user"), [(2, 3, "suzuki")])
        for name in ("user", "calendar"):
            self.assertEqual(rows(os.path.join(self.users, "2", name), "SELECT users_id FROM " + name), [(2,)])
        now = files_of(self.home)
        self.assertEqual({k: now[k] for k in first}, first)

        # Both users of the home synchronise with the groupware.
        vesk_dn = os.environ.get("VESK_DN")
        if not vesk_dn:
            self.skipTest("VESK_DN names no built vesk_dn")
        store = os.path.join(self.home, "ag.exe.db")
        for groupware_id, login in ((1, "demo"), (3, "suzuki")):
            subprocess.run([sys.executable, EMULATOR, "seed-demo", "--db", store, "--id", str(groupware_id),
                            "--login", login, "--password", login], check=True, capture_output=True)
        subprocess.run([sys.executable, EMULATOR, "make-cgi", os.path.join(self.home, "ag.exe")], check=True)
        for users_id in (1, 2):
            run = subprocess.run([vesk_dn, "-h", self.home, "-u", str(users_id)], capture_output=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            links = rows(os.path.join(self.users, str(users_id), "calendar_link"), "SELECT COUNT(*) FROM calendar_link")
            self.assertGreater(links[0][0], 0, "user %d" % users_id)

    def test_a_run_of_the_demo_user_with_nothing_to_do_reads_the_user_and_the_period_only(self):
        # What every cron run of an unchanged user costs: the demo holds groupware repeats that
        # are linked to series, one-off schedules and divided series.
        vesk_dn = os.environ.get("VESK_DN")
        if not vesk_dn:
            self.skipTest("VESK_DN names no built vesk_dn")
        self.make(1, 1, "demo")
        store = os.path.join(self.home, "ag.exe.db")
        subprocess.run([sys.executable, EMULATOR, "seed-demo", "--db", store, "--id", "1", "--login", "demo",
                        "--password", "demo"], check=True, capture_output=True)
        subprocess.run([sys.executable, EMULATOR, "make-cgi", os.path.join(self.home, "ag.exe")], check=True)
        for run_number in (1, 2):
            subprocess.run([sys.executable, EMULATOR, "log", "--db", store, "--clear"], check=True,
                           capture_output=True)
            run = subprocess.run([vesk_dn, "-h", self.home, "-u", "1"], capture_output=True)
            self.assertEqual(run.returncode, 0, run.stderr)
        log = subprocess.run([sys.executable, EMULATOR, "log", "--db", store], check=True, capture_output=True,
                             text=True).stdout
        self.assertEqual([entry["action"] for entry in json.loads(log)], ["BaseGetUsersById", "ScheduleGetEvents"])

    def test_refuses_a_user_the_home_has(self):
        # The user's row, or only the user's own files (a users row removed by hand).
        for keep_row in (True, False):
            with self.subTest(keep_row=keep_row):
                shutil.rmtree(os.path.join(self.home, "vesk", "data"), ignore_errors=True)
                self.make(1, 1, "demo")
                self.make(2, 3, "suzuki")
                if not keep_row:
                    db = sqlite3.connect(os.path.join(self.users, "users"))
                    with db:
                        db.execute("DELETE FROM users WHERE id = 2")
                    db.close()
                before = files_of(self.home)
                again = make_home(self.home, 2, 4, "other")
                self.assertNotEqual(again.returncode, 0)
                self.assertIn("user 2 is in the home already", again.stderr)
                self.assertNotIn("Traceback", again.stderr)
                self.assertEqual(files_of(self.home), before)


if __name__ == "__main__":
    unittest.main()
