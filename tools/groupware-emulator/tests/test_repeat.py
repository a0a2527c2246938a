"""Removing and leaving repeats (this/after/all) and the version stamps."""
import unittest

from tests.support import StoreCase, repeat_xml, schedule_xml


def operation(sid, kind, date=""):
    return '<operation event_id="%s" type="%s" date="%s"/>' % (sid, kind, date)


class RepeatCase(StoreCase):
    def repeat(self, members=("7",), exclusions=()):
        answer = self.call("ScheduleAddEvents", repeat_xml(
            start_date="2026-12-01", end_date="2026-12-31", members=members, exclusions=exclusions))
        return answer.events("ScheduleAddEvents")[0].getAttribute("id")

    def condition(self, sid):
        return self.stored(sid)["repeat_info"]["condition"]

    def exclusions(self, sid):
        return [(e["start"], e["end"]) for e in self.stored(sid)["repeat_info"]["exclusive_datetimes"]]


class RemoveFromRepeat(RepeatCase):
    ACTION = "ScheduleRemoveEventsFromRepeatEvent"

    def test_this_excludes_the_day_once(self):
        sid = self.repeat()
        for _ in range(2):
            self.assertIsNone(self.call(self.ACTION, operation(sid, "this", "2026-12-16")).fault_code)
        self.assertEqual(self.exclusions(sid), [("2026-12-16T00:00:00", "2026-12-17T00:00:00")])
        self.assertFalse(self.stored(sid)["deleted"])

    def test_after_ends_the_day_before_and_drops_later_exclusions(self):
        sid = self.repeat(exclusions=("2026-12-08", "2026-12-22"))
        answer = self.call(self.ACTION, operation(sid, "after", "2026-12-16"))
        self.assertEqual(len(answer.events(self.ACTION)), 1)
        self.assertEqual(self.condition(sid)["end_date"], "2026-12-15")
        self.assertEqual([s for s, _ in self.exclusions(sid)], ["2026-12-08T00:00:00"])

    def test_after_on_the_first_day_and_all_remove_the_schedule(self):
        for op in (("after", "2026-12-01"), ("all", "")):
            with self.subTest(op[0]):
                sid = self.repeat()
                answer = self.call(self.ACTION, operation(sid, *op))
                self.assertEqual(answer.events(self.ACTION), [])
                self.assertTrue(self.stored(sid)["deleted"])

    def test_bad_operations_change_nothing(self):
        sid = self.repeat()
        normal = self.add()["id"]
        cases = [
            (operation(sid, "this", ""), "10004"),
            (operation(sid, "this", "20261216"), "10004"),
            (operation(sid, "this", "2027-01-05"), "10004"),
            (operation(sid, "", "2026-12-16"), "10004"),
            (operation(normal, "this", "2026-12-10"), "10005"),
            (operation("999", "all"), "10006"),
        ]
        before = self.stored(sid)
        for body, code in cases:
            with self.subTest(body):
                self.assertEqual(self.call(self.ACTION, body).fault_code, code)
        self.assertEqual(self.stored(sid), before)


class LeaveRepeat(RepeatCase):
    ACTION = "ScheduleLeaveEventsFromRepeatEvent"

    def test_all_takes_the_user_off_the_members(self):
        sid = self.repeat(members=("7", "8"))
        self.call(self.ACTION, operation(sid, "all"))
        self.assertEqual([m["id"] for m in self.stored(sid)["members"]], ["8"])

    def test_this_leaves_one_day_and_the_others_keep_it(self):
        sid = self.repeat(members=("7", "8"))
        answer = self.call(self.ACTION, operation(sid, "this", "2026-12-16"))
        ids = [e.getAttribute("id") for e in answer.events(self.ACTION)]
        self.assertEqual(ids[0], sid)
        self.assertEqual(self.exclusions(sid), [("2026-12-16T00:00:00", "2026-12-17T00:00:00")])
        split = self.stored(ids[1])
        self.assertEqual((split["event_type"], [m["id"] for m in split["members"]]), ("normal", ["8"]))
        self.assertEqual(split["datetimes"][0]["start"], "2026-12-16T10:00:00")
        self.assertEqual(split["datetimes"][0]["end"], "2026-12-16T11:00:00")

    def test_after_splits_the_repeat_for_the_others(self):
        sid = self.repeat(members=("7", "8"), exclusions=("2026-12-08", "2026-12-22"))
        answer = self.call(self.ACTION, operation(sid, "after", "2026-12-16"))
        new = self.stored(answer.events(self.ACTION)[1].getAttribute("id"))
        self.assertEqual(self.condition(sid)["end_date"], "2026-12-15")
        self.assertEqual(new["repeat_info"]["condition"]["start_date"], "2026-12-16")
        self.assertEqual(new["repeat_info"]["condition"]["end_date"], "2026-12-31")
        self.assertEqual([e["start"] for e in new["repeat_info"]["exclusive_datetimes"]],
                         ["2026-12-22T00:00:00"])
        self.assertEqual([m["id"] for m in new["members"]], ["8"])

    def test_alone_this_only_excludes(self):
        sid = self.repeat()
        answer = self.call(self.ACTION, operation(sid, "this", "2026-12-16"))
        self.assertEqual(len(answer.events(self.ACTION)), 1)
        self.assertEqual(len(self.dump()["schedules"]), 1)

    def test_the_user_must_be_a_member(self):
        sid = self.repeat(members=("8",))
        self.assertEqual(self.call(self.ACTION, operation(sid, "all")).fault_code, "10005")


class Versions(StoreCase):
    def test_every_change_raises_the_version_strictly_across_all_schedules(self):
        first = self.call("ScheduleAddEvents", schedule_xml()).events("ScheduleAddEvents")[0]
        sid = first.getAttribute("id")
        versions = [int(first.getAttribute("version"))]
        for n in range(3):
            got = self.call("ScheduleModifyEvents", schedule_xml(
                ident=sid, start="2026-12-1%dT10:00:00" % n, end="2026-12-1%dT11:00:00" % n))
            versions.append(int(got.events("ScheduleModifyEvents")[0].getAttribute("version")))
        other = self.call("ScheduleAddEvents", schedule_xml()).events("ScheduleAddEvents")[0]
        versions.append(int(other.getAttribute("version")))
        self.call("ScheduleLeaveEvents", "<event_id>%s</event_id>" % sid)
        versions.append(int(self.stored(sid)["version"]))
        self.assertEqual(versions, sorted(set(versions)))

    def test_reads_leave_the_version_alone(self):
        sid = self.add()["id"]
        before = self.stored(sid)["version"]
        self.call("ScheduleGetEventsById", "<event_id>%s</event_id>" % sid)
        self.assertEqual(self.stored(sid)["version"], before)


if __name__ == "__main__":
    unittest.main()
