"""The CGI face: the reply's form, finding the store as an installed ag.exe, failure injection."""
import os
import signal
import subprocess
import sys
import unittest
import xml.dom.minidom

from tests.support import EMULATOR, Answer, StoreCase, envelope, schedule_xml, split_cgi

USERS_BY_ID = envelope("BaseGetUsersById", "<user_id>7</user_id>")


class Reply(StoreCase):
    def test_status_content_type_empty_line_then_body_all_crlf(self):
        out, err = self.cgi_raw(USERS_BY_ID)
        self.assertTrue(out.startswith(
            b"Status: 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n\r\n<?xml"), out[:120])
        self.assertEqual(err, b"")

    def test_cgi_environment_is_logged(self):
        self.cgi_raw(USERS_BY_ID, env={"HTTP_COOKIE": ""})
        transport = self.log()[0]["transport"]
        self.assertEqual(transport["REQUEST_METHOD"], "POST")
        self.assertEqual(transport["CONTENT_LENGTH"], str(len(USERS_BY_ID)))
        self.assertEqual(transport["body_length"], len(USERS_BY_ID))
        self.assertEqual(transport["HTTP_COOKIE"], "")

    def test_only_post(self):
        out, _ = self.cgi_raw(USERS_BY_ID, method="GET")
        self.assertTrue(out.startswith(b"Status: 405 "))

    def test_missing_or_broken_store_is_status_500_with_the_reason(self):
        broken = self.db + ".broken"
        with open(broken, "wb") as f:
            f.write(b"this is no database" * 100)
        for path, reason in [(self.db + ".missing", b"store not found"),
                             (broken, b"file is not a database")]:
            with self.subTest(reason):
                out, _ = self.cgi_raw(USERS_BY_ID, env={"GROUPWARE_EMULATOR_DB": path})
                self.assertTrue(out.startswith(b"Status: 500 "))
                self.assertIn(reason, split_cgi(out)[1])


class Installed(StoreCase):
    """As the client's tests use it: a copy named ag.exe in a home folder."""

    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.beside = os.path.join(self.home, "ag.exe.db")
        self.db, store = self.beside, self.db
        self.admin("init")
        self.admin("add-user", "--id", "7", "--login", "beside", "--password", "pw", "--name", "x")
        self.db = store

    def run_installed(self, program, env):
        environ = {k: v for k, v in os.environ.items() if k != "GROUPWARE_EMULATOR_DB"}
        environ.update(env, REQUEST_METHOD="POST")
        body = envelope("BaseGetUsersById", "<user_id>7</user_id>", login="beside", password="pw")
        environ["CONTENT_LENGTH"] = str(len(body))
        done = subprocess.run([program], input=body, env=environ, capture_output=True, timeout=60)
        return Answer(split_cgi(done.stdout)[1])

    def test_copy_finds_the_store_beside_it_and_the_environment_wins(self):
        program = os.path.join(self.home, "ag.exe")
        subprocess.run([sys.executable, EMULATOR, "make-cgi", program], check=True, timeout=60)
        self.assertTrue(os.access(program, os.X_OK))
        with open(program, "rb") as f:
            self.assertEqual(f.readline(), b"#!/usr/bin/env python3\n")
        self.assertIsNone(self.run_installed(program, {}).fault_code)
        # The store named by the environment has no user "beside".
        self.assertEqual(self.run_installed(program, {"GROUPWARE_EMULATOR_DB": self.db}).fault_code,
                         "19108")

    def test_link_named_ag_exe_works_too(self):
        program = os.path.join(self.home, "ag.exe")
        os.symlink(EMULATOR, program)
        self.assertIsNone(self.run_installed(program, {}).fault_code)


class Injection(StoreCase):
    def inject(self, *args, action="BaseGetUsersById"):
        self.admin("inject", "--action", action, *args)

    def test_each_kind_breaks_the_reply_its_own_way(self):
        def fault_code(out, _err):
            return Answer(split_cgi(out)[1]).fault_code

        def not_xml(out, _err):
            try:
                xml.dom.minidom.parseString(split_cgi(out)[1])
            except Exception:
                return "not xml"
            return "xml"

        cases = [
            (["--kind", "http_status", "--value", "500"], lambda o, e: o.split(b"\r\n")[0],
             b"Status: 500 Internal Server Error"),
            (["--kind", "soap_fault", "--value", "12345"], fault_code, "12345"),
            (["--kind", "malformed"], not_xml, "not xml"),
            (["--kind", "close"], lambda o, e: (o, e), (b"", b"")),
            (["--kind", "cgi_no_blank_line"],
             lambda o, e: (o.startswith(b"Status: 200 OK\r\n"), b"\r\n\r\n" in o, b"\n\n" in o),
             (True, False, False)),
            (["--kind", "cgi_stderr_only"],
             lambda o, e: (o, e.startswith(b"Status: 200 OK\r\n")), (b"", True)),
            (["--kind", "delay", "--value", "0.05"], fault_code, None),
        ]
        for args, look, expected in cases:
            with self.subTest(args[1]):
                self.inject(*args)
                self.assertEqual(look(*self.cgi_raw(USERS_BY_ID)), expected)
                # Armed once: the next request is answered normally.
                self.assertIsNone(Answer(split_cgi(self.cgi_raw(USERS_BY_ID)[0])[1]).fault_code)
        self.assertEqual(self.dump()["injections"], [])

    def test_count_always_action_match_and_face(self):
        def code(body=USERS_BY_ID):
            return Answer(split_cgi(self.cgi_raw(body)[0])[1]).fault_code

        self.inject("--kind", "soap_fault", "--value", "1", "--times", "2")
        self.assertEqual([code(), code(), code()], ["1", "1", None])
        self.inject("--kind", "soap_fault", "--value", "2", "--face", "http")
        self.inject("--kind", "soap_fault", "--value", "3", "--match", "<user_id>8<")
        self.assertEqual(code(), None)
        self.assertEqual(code(envelope("BaseGetUsersById", "<user_id>8</user_id>")), "3")
        self.inject("--kind", "soap_fault", "--value", "4", "--always", action="*")
        self.assertEqual([code(), code(envelope("ScheduleGetProfiles"))], ["4", "4"])
        self.admin("clear-injections")
        self.assertEqual(code(), None)

    def test_after_action_makes_the_change_and_loses_the_answer(self):
        self.inject("--kind", "http_status", "--value", "503", "--after-action",
                    action="ScheduleAddEvents")
        out, _ = self.cgi_raw(envelope("ScheduleAddEvents", schedule_xml()))
        self.assertTrue(out.startswith(b"Status: 503 "))
        self.assertEqual(len(self.dump()["schedules"]), 1)
        self.assertEqual(self.log()[0]["outcome"], "ok,injected:http_status")


class KillCaller(StoreCase):
    """The client's parent process dies at its Nth request, as a crash or a kill would end it."""

    def run_under_shell(self, body):
        # The shell stands for the client: it is the CGI program's parent and must die there.
        environ = dict(os.environ, REQUEST_METHOD="POST", CONTENT_LENGTH=str(len(body)),
                       GROUPWARE_EMULATOR_DB=self.db)
        return subprocess.run(["sh", "-c", '"$0"; echo survived', EMULATOR], input=body, env=environ,
                              capture_output=True, timeout=60)

    def test_the_nth_matching_request_kills_with_or_without_its_change(self):
        add = envelope("ScheduleAddEvents", schedule_xml())
        for after_action, schedules_made in [(False, 1), (True, 2)]:
            with self.subTest(after_action=after_action):
                self.admin("clear-injections")
                before = len(self.dump()["schedules"])
                self.admin("inject", "--action", "ScheduleAddEvents", "--kind", "kill_caller", "--value", "2",
                           *(["--after-action"] if after_action else []))
                first = self.run_under_shell(add)
                self.assertEqual(first.returncode, 0)
                self.assertIn(b"survived", first.stdout)
                self.assertEqual(self.run_under_shell(USERS_BY_ID).returncode, 0)  # other actions don't count
                second = self.run_under_shell(add)
                self.assertEqual(second.returncode, -signal.SIGKILL)
                self.assertNotIn(b"Status:", second.stdout)
                self.assertEqual(len(self.dump()["schedules"]) - before, schedules_made)
                self.assertEqual(self.dump()["injections"], [])
                self.assertTrue(self.log()[-1]["outcome"].endswith("injected:kill_caller"))

    def test_only_the_cgi_face_and_a_positive_count(self):
        for args in (["--face", "http"], ["--value", "0"], ["--value", "x"]):
            with self.subTest(args):
                done = self.admin("inject", "--action", "*", "--kind", "kill_caller", *args, check=False)
                self.assertNotEqual(done.returncode, 0)
        self.assertEqual(self.dump()["injections"], [])


if __name__ == "__main__":
    unittest.main()
