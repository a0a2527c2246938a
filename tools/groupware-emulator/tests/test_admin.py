"""Admin commands: the demo store, changes made as another member, dump and log."""
import datetime as dt
import json
import os
import subprocess
import sys
import unittest

from tests.support import EMULATOR, Answer, StoreCase, envelope, split_cgi


class SeedDemo(StoreCase):
    def test_every_kind_in_the_current_period_for_the_demo_user(self):
        os.remove(self.db)
        done = subprocess.run([sys.executable, EMULATOR, "seed-demo", "--db", self.db],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        today = dt.date.today()
        attributes = {"start": "%sT00:00:00Z" % (today - dt.timedelta(days=31)),
                      "end": "%sT00:00:00Z" % (today + dt.timedelta(days=92))}
        out, _ = self.cgi_raw(envelope("ScheduleGetEvents", attributes=attributes,
                                       login="demo", password="demo"))
        events = Answer(split_cgi(out)[1]).events("ScheduleGetEvents")
        self.assertEqual(len(events), len(json.loads(done.stdout)))
        self.assertEqual({e.getAttribute("event_type") for e in events},
                         {"normal", "banner", "repeat", "temporary"})
        kinds = {e.getAttribute("id"): e for e in events}
        tags = {n.tagName for e in kinds.values() for n in e.getElementsByTagName("*")}
        self.assertTrue({"user", "organization", "facility", "customer", "condition",
                         "exclusive_datetime", "datetime", "date", "follow", "creator"} <= tags)


class ScheduleCommands(StoreCase):
    def test_modify_as_another_member_replaces_fields_and_raises_the_version(self):
        event = self.add()
        changed = self.admin_json("modify-schedule", "--id", event["id"], stdin=json.dumps(
            {"detail": "変更後", "members": [{"type": "user", "id": "8"}]}))
        self.assertEqual((changed["detail"], changed["members"][0]["id"]), ("変更後", "8"))
        self.assertGreater(int(changed["version"]), int(event["version"]))
        self.assertEqual(self.stored(event["id"])["changed_by"], "admin")

    def test_invalid_schedules_are_refused_without_change(self):
        cases = [{"event_type": "normal", "members": []},
                 {"event_type": "repeat", "datetimes": [],
                  "repeat_info": {"condition": {"type": "day", "start_date": "2026/12/01"}}},
                 {"event_type": "normal", "datetimes": [{"start": "tomorrow"}]}]
        for case in cases:
            with self.subTest(case):
                model = {"members": [{"type": "user", "id": "7"}]}
                model.update(case)
                done = self.admin("add-schedule", "--json", json.dumps(model), check=False)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith("error: "))
        for args in (("modify-schedule", "--id", "42", "--json", "{}"),
                     ("delete-schedule", "--id", "42")):
            self.assertEqual(self.admin(*args, check=False).returncode, 2)
        self.assertEqual(self.dump()["schedules"], [])

    def test_settings_are_checked(self):
        for key, value in [("missing_ids", "maybe"), ("datetime_style", "gmt"),
                           ("event_reserve_unit", "ten"), ("last_version", "1"), ("other", "1")]:
            with self.subTest(key):
                self.assertEqual(self.admin("set", key, value, check=False).returncode, 2)

    def test_log_clear(self):
        self.cgi_raw(envelope("BaseGetUsersById", "<user_id>7</user_id>"))
        self.admin("log", "--clear")
        self.assertEqual(self.log(), [])


class Commands(unittest.TestCase):
    def test_server_without_a_store_does_not_start(self):
        done = subprocess.run([sys.executable, EMULATOR, "serve", "--db", "/nonexistent/x.db"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout), (2, ""))
        self.assertIn("store not found", done.stderr)


if __name__ == "__main__":
    unittest.main()
