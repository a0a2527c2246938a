"""Each action through the CGI face, with envelopes written as the client writes them."""
import unittest

from tests.support import StoreCase, elements, envelope, path, repeat_xml, schedule_xml


def period(start, end):
    return {"start": start, "end": end}


class Credentials(StoreCase):
    def test_wrong_password_or_unknown_login_is_fault_19108(self):
        for login, password in [("taro", "wrong"), ("nobody", "secret"), ("", "")]:
            with self.subTest(login=login):
                answer = self.call("BaseGetUsersById", "<user_id>7</user_id>",
                                   login=login, password=password)
                self.assertEqual(answer.fault_code, "19108")
                self.assertEqual(answer.diagnosis, "ログイン名またはパスワードが正しくありません。")
        self.assertEqual([e["outcome"] for e in self.log()], ["fault:19108"] * 3)

    def test_changed_password_is_refused_from_then_on(self):
        self.assertIsNone(self.call("BaseGetUsersById", "<user_id>7</user_id>").fault_code)
        self.admin("set-password", "--login", "taro", "--password", "new")
        self.assertEqual(self.call("BaseGetUsersById", "<user_id>7</user_id>").fault_code, "19108")

    def test_password_is_masked_in_the_log(self):
        self.call("BaseGetUsersById", "<user_id>7</user_id>")
        body = self.log()[0]["body"]
        self.assertNotIn("secret", body)
        self.assertIn("<Password>********</Password>", body)


class Users(StoreCase):
    def test_user_by_id_carries_name_and_login_name(self):
        answer = self.call("BaseGetUsersById", "<user_id>8</user_id>")
        user = path(answer.returns("BaseGetUsersById"), "user")
        self.assertEqual((user.getAttribute("name"), user.getAttribute("login_name")),
                         ("鈴木 花子", "hanako"))

    def test_unknown_user_id_gives_no_user(self):
        answer = self.call("BaseGetUsersById", "<user_id>99</user_id>")
        self.assertEqual(elements(answer.returns("BaseGetUsersById")), [])


class Envelope(StoreCase):
    def test_requests_that_make_no_sense_get_their_own_fault_codes(self):
        cases = [
            (b"not xml at all", "10001"),
            (b'<!DOCTYPE x [<!ENTITY a "b">]><x>&a;</x>', "10001"),
            (b'<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"/>', "10001"),
        ]
        for body, code in cases:
            with self.subTest(body=body):
                out, _ = self.cgi_raw(body)
                self.assertIn(b"<code>%s</code>" % code.encode(), out)
        self.assertEqual(self.call("ScheduleDoMagic").fault_code, "10002")

    def test_action_header_must_name_the_body_element(self):
        body = envelope("ScheduleGetEvents", attributes=period("2026-12-01T00:00:00Z",
                                                                "2026-12-31T00:00:00Z"))
        body = body.replace(b">ScheduleGetEvents</Action>", b">ScheduleRemoveEvents</Action>")
        out, _ = self.cgi_raw(body)
        self.assertIn(b"<code>10001</code>", out)


class GetEvents(StoreCase):
    def setUp(self):
        super().setUp()
        add = self.add
        self.ids = {
            "inside": add(datetimes=[{"start": "2026-12-10T10:00:00", "end": "2026-12-10T11:00:00"}]),
            "ends at period start": add(datetimes=[{"start": "2026-11-30T23:00:00",
                                                    "end": "2026-12-01T00:00:00"}]),
            "ends before": add(datetimes=[{"start": "2026-11-30T10:00:00",
                                           "end": "2026-11-30T11:00:00"}]),
            "all day on first day": add(datetimes=[], dates=[{"start": "2026-12-01",
                                                              "end": "2026-12-01"}]),
            "start only long before": add(start_only=True, datetimes=[
                {"start": "2026-01-05T10:00:00", "end": ""}]),
            "after the period": add(datetimes=[{"start": "2027-01-02T10:00:00",
                                                "end": "2027-01-02T11:00:00"}]),
            "repeat over the period": add(event_type="repeat", datetimes=[], repeat_info={
                "condition": {"type": "day", "start_date": "2026-11-01", "end_date": "2027-02-01"}}),
            "open repeat from long ago": add(event_type="repeat", datetimes=[], repeat_info={
                "condition": {"type": "weekday", "start_date": "2025-01-01", "end_date": ""}}),
            "repeat ended before": add(event_type="repeat", datetimes=[], repeat_info={
                "condition": {"type": "week", "week": "1", "start_date": "2026-01-01",
                              "end_date": "2026-11-30"}}),
            "temporary with one candidate inside": add(event_type="temporary", datetimes=[
                {"start": "2026-11-01T10:00:00", "end": "2026-11-01T11:00:00"},
                {"start": "2026-12-20T10:00:00", "end": "2026-12-20T11:00:00"}]),
            "someone else's": add(members=[{"type": "user", "id": "8"}]),
            "my organization only": add(members=[{"type": "organization", "id": "7"}]),
            "deleted": add(),
        }
        self.admin("delete-schedule", "--id", self.ids["deleted"]["id"])

    def fetched(self, start, end):
        answer = self.call("ScheduleGetEvents", attributes=period(start, end))
        names = {s["id"]: name for name, s in self.ids.items()}
        return {names[e.getAttribute("id")] for e in answer.events("ScheduleGetEvents")}

    def test_the_users_schedules_overlapping_the_period(self):
        # Tokyo wall times: the client's "Z" texts are read as UTC.
        got = self.fetched("2026-11-30T15:00:00Z", "2026-12-31T14:59:59Z")
        self.assertEqual(got, {"inside", "ends at period start", "all day on first day",
                               "start only long before", "repeat over the period",
                               "open repeat from long ago", "temporary with one candidate inside"})

    def test_offsets_of_the_period_texts_count(self):
        self.assertIn("ends before", self.fetched("2026-11-30T11:00:00+09:00",
                                                  "2026-12-01T00:00:00+09:00"))
        self.assertNotIn("ends before", self.fetched("2026-11-30T11:00:00Z",
                                                     "2026-12-01T00:00:00Z"))

    def test_unreadable_period_is_a_parameter_fault(self):
        answer = self.call("ScheduleGetEvents", attributes=period("20261201", "2026-12-31T00:00:00"))
        self.assertEqual(answer.fault_code, "10004")


class GetEventsById(StoreCase):
    def test_known_ids_answered_even_when_the_user_is_no_member(self):
        mine, theirs = self.add(), self.add(members=[{"type": "user", "id": "8"}])
        answer = self.call("ScheduleGetEventsById", "<event_id>%s</event_id><event_id>%s</event_id>"
                           % (mine["id"], theirs["id"]))
        self.assertEqual([e.getAttribute("id") for e in answer.events("ScheduleGetEventsById")],
                         [mine["id"], theirs["id"]])

    def test_unknown_and_deleted_ids_omitted_or_faulted_as_set(self):
        kept, gone = self.add(), self.add()
        self.admin("delete-schedule", "--id", gone["id"])
        ids = "".join("<event_id>%s</event_id>" % i for i in (kept["id"], gone["id"], "999", "x"))
        answer = self.call("ScheduleGetEventsById", ids)
        self.assertEqual([e.getAttribute("id") for e in answer.events("ScheduleGetEventsById")],
                         [kept["id"]])
        self.admin("set", "missing_ids", "fault")
        self.assertEqual(self.call("ScheduleGetEventsById", ids).fault_code, "10006")


class AddAndModify(StoreCase):
    def test_add_gives_new_id_and_version_and_keeps_members_as_sent(self):
        body = schedule_xml(start="2026-12-10T01:00:00Z", end="2026-12-10T02:00:00+09:00",
                            members=("7", "8"))
        answer = self.call("ScheduleAddEvents", body)
        event = answer.events("ScheduleAddEvents")[0]
        self.assertNotIn(event.getAttribute("id"), ("", "-1"))
        self.assertGreater(int(event.getAttribute("version")), 1700000000)
        self.assertEqual([u.getAttribute("id") for u in event.getElementsByTagName("user")],
                         ["7", "8"])
        stored = self.stored(event.getAttribute("id"))
        self.assertEqual(stored["datetimes"][0]["start"], "2026-12-10T10:00:00")
        self.assertEqual(stored["datetimes"][0]["end"], "2026-12-10T02:00:00")
        self.assertEqual(stored["changed_by"], "taro")

    def test_schedules_that_are_no_schedules_are_refused(self):
        cases = {
            "no members": schedule_xml(members=()),
            "no when": schedule_xml(start=None),
            "compact date-time": schedule_xml(start="20261210T100000"),
            "unknown kind": schedule_xml(event_type="meeting"),
            "repeat without condition": schedule_xml("repeat", start=None, extra="<repeat_info/>"),
        }
        for name, body in cases.items():
            with self.subTest(name):
                self.assertEqual(self.call("ScheduleAddEvents", body).fault_code, "10004")
        self.assertEqual(self.dump()["schedules"], [])

    def test_modify_keeps_id_and_follows_and_raises_version(self):
        event = self.add()
        self.admin("add-follow", "--id", event["id"], "--user", "8", "--text", "了解")
        before = self.stored(event["id"])
        answer = self.call("ScheduleModifyEvents", schedule_xml(
            ident=event["id"], version=before["version"], start="2026-12-11T10:00:00",
            end="2026-12-11T12:00:00", attributes=' plan="会議"'))
        got = answer.events("ScheduleModifyEvents")[0]
        self.assertEqual(got.getAttribute("id"), event["id"])
        self.assertEqual(got.getAttribute("plan"), "会議")
        self.assertGreater(int(got.getAttribute("version")), int(before["version"]))
        follow = path(got, "follows/follow")
        self.assertEqual(follow.getAttribute("text"), "了解")
        self.assertEqual(path(follow, "creator").getAttribute("user_id"), "8")

    def test_modify_refusals(self):
        mine = self.add()
        theirs = self.add(members=[{"type": "user", "id": "8"}])
        rep = self.call("ScheduleAddEvents", repeat_xml()).events("ScheduleAddEvents")[0]
        cases = [
            ("ScheduleModifyEvents", schedule_xml(ident="999"), "10006"),
            ("ScheduleModifyEvents", schedule_xml(ident=theirs["id"]), "10005"),
            ("ScheduleModifyEvents", repeat_xml(ident=rep.getAttribute("id")), "10005"),
            ("ScheduleModifyRepeatEvents",
             '<operation type="all" date="">%s</operation>' % schedule_xml(ident=mine["id"]), "10005"),
            ("ScheduleModifyRepeatEvents", '<operation type="this" date="2026-12-09">%s</operation>'
             % repeat_xml(ident=rep.getAttribute("id")), "10004"),
        ]
        for action, body, code in cases:
            with self.subTest(action=action, code=code):
                self.assertEqual(self.call(action, body).fault_code, code)

    def test_modify_repeat_answers_original_and_modified(self):
        rep = self.call("ScheduleAddEvents", repeat_xml()).events("ScheduleAddEvents")[0]
        sid = rep.getAttribute("id")
        answer = self.call("ScheduleModifyRepeatEvents", '<operation type="all" date="">%s</operation>'
                           % repeat_xml(ident=sid, end_date="2027-01-31"))
        result = path(answer.returns("ScheduleModifyRepeatEvents"), "result")
        original, modified = path(result, "original"), path(result, "modified")
        self.assertEqual((original.getAttribute("id"), modified.getAttribute("id")), (sid, sid))
        self.assertEqual(path(original, "repeat_info/condition").getAttribute("end_date"), "2026-12-31")
        self.assertEqual(path(modified, "repeat_info/condition").getAttribute("end_date"), "2027-01-31")
        self.assertGreater(int(modified.getAttribute("version")), int(original.getAttribute("version")))


class RemoveAndLeave(StoreCase):
    def test_remove_events_deletes_and_id_fetch_no_longer_finds_it(self):
        event = self.add()
        answer = self.call("ScheduleRemoveEvents", "<event_id>%s</event_id>" % event["id"])
        self.assertEqual(elements(answer.returns("ScheduleRemoveEvents")), [])
        self.assertTrue(self.stored(event["id"])["deleted"])
        fetched = self.call("ScheduleGetEventsById", "<event_id>%s</event_id>" % event["id"])
        self.assertEqual(fetched.events("ScheduleGetEventsById"), [])
        self.assertEqual(self.call("ScheduleRemoveEvents", "<event_id>%s</event_id>"
                                   % event["id"]).fault_code, "10006")

    def test_only_members_remove_or_leave(self):
        theirs = self.add(members=[{"type": "user", "id": "8"}])
        for action in ("ScheduleRemoveEvents", "ScheduleLeaveEvents"):
            with self.subTest(action):
                answer = self.call(action, "<event_id>%s</event_id>" % theirs["id"])
                self.assertEqual(answer.fault_code, "10005")
        self.assertFalse(self.stored(theirs["id"])["deleted"])

    def test_leave_takes_only_the_user_off_the_members(self):
        event = self.add(members=[{"type": "user", "id": "7"}, {"type": "user", "id": "8"},
                                  {"type": "organization", "id": "7"}])
        answer = self.call("ScheduleLeaveEvents", "<event_id>%s</event_id>" % event["id"])
        left = answer.events("ScheduleLeaveEvents")[0]
        self.assertEqual([(m["type"], m["id"]) for m in self.stored(event["id"])["members"]],
                         [("user", "8"), ("organization", "7")])
        self.assertEqual([u.getAttribute("id") for u in left.getElementsByTagName("user")], ["8"])


class Profiles(StoreCase):
    def test_reserve_unit_default_and_configured(self):
        for unit in ("15", "30"):
            if unit != "15":
                self.admin("set", "event_reserve_unit", unit)
            answer = self.call("ScheduleGetProfiles", attributes={"include_system_profile": "true"})
            system = path(answer.returns("ScheduleGetProfiles"), "system_profile")
            self.assertEqual(system.getAttribute("event_reserve_unit"), unit)
            self.assertIsNotNone(path(answer.returns("ScheduleGetProfiles"), "personal_profile"))

    def test_no_system_profile_unless_asked(self):
        answer = self.call("ScheduleGetProfiles")
        self.assertIsNone(path(answer.returns("ScheduleGetProfiles"), "system_profile"))


class Messages(StoreCase):
    def test_thread_is_stored_and_visible_in_the_dump(self):
        thread = ('<create_thread><thread id="-1" version="-1" subject="設定画面にアクセスしてください"'
                  ' confirm="false" snapshot="false" is_draft="false">'
                  '<addressee user_id="7" name="山田 太郎" deleted="false" confirmed="false"/>'
                  '<content body="同期処理で問題が発生しています。&#10;二行目" html_body=""/>'
                  '</thread></create_thread>')
        answer = self.call("MessageCreateThreads", thread, login="hanako", password="pass8")
        self.assertIsNotNone(path(answer.returns("MessageCreateThreads"), "thread"))
        message = self.dump()["messages"][0]
        self.assertEqual(message["sender"], "hanako")
        self.assertEqual(message["subject"], "設定画面にアクセスしてください")
        self.assertEqual(message["addressees"][0]["user_id"], "7")
        self.assertEqual(message["content"]["body"], "同期処理で問題が発生しています。\n二行目")


class DateTimeStyles(StoreCase):
    def test_answers_in_local_utc_or_offset_form(self):
        event = self.add(event_type="repeat", datetimes=[], repeat_info={
            "condition": {"type": "day", "start_date": "2026-12-01", "end_date": "2026-12-31"},
            "exclusive_datetimes": [{"start": "2026-12-05T00:00:00", "end": "2026-12-06T00:00:00"}]})
        expected = {"local": "2026-12-05T00:00:00", "utc": "2026-12-04T15:00:00Z",
                    "offset": "2026-12-05T00:00:00+09:00"}
        for style, start in expected.items():
            with self.subTest(style):
                self.admin("set", "datetime_style", style)
                answer = self.call("ScheduleGetEventsById", "<event_id>%s</event_id>" % event["id"])
                got = answer.events("ScheduleGetEventsById")[0]
                ex = path(got, "repeat_info/exclusive_datetimes/exclusive_datetime")
                self.assertEqual(ex.getAttribute("start"), start)
                self.assertEqual(path(got, "repeat_info/condition").getAttribute("start_date"),
                                 "2026-12-01")


class RequestLog(StoreCase):
    def test_time_action_user_and_parameters(self):
        self.call("ScheduleGetEvents", attributes=period("2026-12-01T00:00:00Z", "2026-12-31T00:00:00Z"))
        self.call("ScheduleGetEventsById", "<event_id>1</event_id><event_id>2</event_id>",
                  login="hanako", password="pass8")
        first, second = self.log()
        self.assertEqual((first["action"], first["login"], first["outcome"]),
                         ("ScheduleGetEvents", "taro", "ok"))
        self.assertEqual(first["params"], period("2026-12-01T00:00:00Z", "2026-12-31T00:00:00Z"))
        self.assertRegex(first["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertEqual((second["login"], second["params"]), ("hanako", {"event_id": ["1", "2"]}))
        self.assertEqual([e["id"] for e in self.log(action="ScheduleGetEventsById")], [second["id"]])
        self.assertEqual(self.log(since=first["id"]), [second])


if __name__ == "__main__":
    unittest.main()
