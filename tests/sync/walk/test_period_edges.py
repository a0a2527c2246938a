"""Series that start before the period in zones ahead of and behind Tokyo, at hours that fall on
another Tokyo day, each alone in a new home, run through the real program against the emulator.
The groupware holds a series' occurrences on the Tokyo days they fall on: an early morning in
Auckland or Sydney is the evening before in Tokyo, an evening in New York the next day. After
the series is sent, and after each change of it (a moved time, an excluded occurrence, a new end,
another rule),
the groupware shows on every Tokyo day of the period before its end day exactly the occurrences
the calendar shows (each side expanded independently of the program), no addition is refused by
the groupware client's period check, and a further run writes nothing. Single events are judged
by their Tokyo days too."""
import datetime
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import calendar_text as ct  # noqa: E402
import groupware  # noqa: E402
import home  # noqa: E402

# Auckland and Sydney keep summer time, New York winter time; April's changes fall in the period.
TODAY = datetime.date(2027, 1, 15)
REFUSED = "同期範囲外のスケジュール登録です"
WEEKDAYS = ("MO", "TU", "WE", "TH", "FR", "SA", "SU")


class Edge:
    """One series: its zone (with its VTIMEZONE in the text, or named alone as clients do with the
    IANA or the Windows name), its rule without an end (None: weekly on the weekday of the period's
    first day, whose occurrence then is the day before in Tokyo), its local time and a moved one."""

    def __init__(self, name, tzid, with_zone, rule, hh, mm, moved):
        self.name, self.tzid, self.with_zone, self.rule = name, tzid, with_zone, rule
        self.hh, self.mm, self.moved = hh, mm, moved


EDGES = [
    Edge("auckland_daily_early_morning", "Pacific/Auckland", True, "FREQ=DAILY", 1, 30, (1, 0)),
    Edge("sydney_daily_after_midnight", "AUS Eastern Standard Time", False, "FREQ=DAILY", 0, 30, (0, 15)),
    Edge("auckland_weekly_on_the_first_day", "Pacific/Auckland", False, None, 1, 30, (1, 15)),
    Edge("new_york_daily_evening", "America/New_York", True, "FREQ=DAILY", 21, 0, (21, 30)),
]


def local_text(moment):
    return moment.strftime("%Y%m%dT%H%M%S")


def set_times(event, tzid, start, minutes=30):
    """DTSTART and DTEND as wall times of the zone."""
    event.set("DTSTART", "DTSTART;TZID=%s:%s" % (tzid, local_text(start)))
    event.set("DTEND", "DTEND;TZID=%s:%s" % (tzid, local_text(start + datetime.timedelta(minutes=minutes))))


class PeriodEdges(unittest.TestCase):
    def setUp(self):
        self.home = home.Home(today=TODAY)
        ini = os.path.join(self.home.vesk, "bin", "vesk.ini")
        with open(ini, newline="") as f:
            settings = f.read()
        with open(ini, "w", newline="") as f:
            f.write(settings.replace("LOG_LEVEL=INFO", "LOG_LEVEL=DEBUG"))
        # The period as the program takes it: the days its fetch asks for.
        self.assertEqual(self.home.run(), 0, self.home.last_output[-2000:])
        fetch = [e for e in json.loads(self.home.emulator("log"))
                 if e["action"] == "ScheduleGetEvents"][-1]["params"]
        self.first = datetime.datetime.strptime(fetch["start"][:10], "%Y-%m-%d").date()
        self.last = datetime.datetime.strptime(fetch["end"][:10], "%Y-%m-%d").date()
        # A series' occurrences are sent up to the period's end day, not on it.
        self.window = (datetime.datetime.combine(self.first, datetime.time()),
                       datetime.datetime.combine(self.last, datetime.time()) - datetime.timedelta(seconds=1))

    def tearDown(self):
        self.home.close()

    def edit(self, change):
        calendar = ct.Calendar(self.home.calendar_text())
        change(calendar.events[0])
        calendar.events[0].touch()
        self.home.put_calendar_text(calendar.text())

    def settle(self, when):
        h = self.home
        for _ in range(2):
            self.assertEqual(h.run(), 0, h.last_output[-2000:])
        want = sorted(ct.occurrences(h.calendar_text(), *self.window))
        self.assertTrue(want, "%s: the series shows in the period" % when)
        self.assertEqual(sorted(groupware.occurrences(h.schedules(), *self.window)), want,
                         "%s: the groupware shows the calendar's occurrences of the period, each once" % when)
        text_before, links_before = h.calendar_text(), h.link_rows()
        h.groupware_writes()
        self.assertEqual(h.run(), 0, h.last_output[-2000:])
        self.assertEqual(h.groupware_writes(), [], "%s: a further run writes nothing" % when)
        self.assertEqual(h.calendar_text(), text_before)
        self.assertEqual(h.link_rows(), links_before)
        self.assertNotIn(REFUSED, h.log_lines(), "%s: no addition is refused as outside the period" % when)
        return want

    def check(self, edge):
        zone = ct.zone_info(edge.tzid)
        rule = edge.rule or "FREQ=WEEKLY;BYDAY=" + WEEKDAYS[self.first.weekday()]
        # Six weeks before the period's first day.
        first = datetime.datetime.combine(self.first - datetime.timedelta(days=42), datetime.time(edge.hh, edge.mm))
        calendar = ct.Calendar("")
        if edge.with_zone:
            calendar.others.append(list(ct.ZONE_BLOCKS[edge.tzid]))
        event = calendar.new_event(first, first, edge.name.replace("_", " "), ["RRULE:" + rule])
        set_times(event, edge.tzid, first)
        self.home.put_calendar_text(calendar.text())
        want = self.settle("sent")

        def to_local(tokyo_moment):
            return tokyo_moment.replace(tzinfo=ct.TOKYO).astimezone(zone).replace(tzinfo=None)

        # The first day's occurrence that the zone moves onto another Tokyo day.
        edge_day = to_local(want[0][0]).date()

        moved = datetime.datetime.combine(first.date(), datetime.time(*edge.moved))
        self.edit(lambda e: set_times(e, edge.tzid, moved))
        want = self.settle("time moved")
        self.assertEqual(to_local(want[0][0]).date(), edge_day)

        def exclude(e):
            e.add("EXDATE;TZID=%s:%s" % (edge.tzid, local_text(to_local(want[0][0]))))
        self.edit(exclude)
        self.settle("first occurrence of the period excluded")

        last = datetime.datetime.combine(TODAY + datetime.timedelta(days=20), datetime.time(*edge.moved))
        until = last.replace(tzinfo=zone).astimezone(ct.UTC).strftime("%Y%m%dT%H%M%SZ")
        self.edit(lambda e: e.set("RRULE", "RRULE:%s;UNTIL=%s" % (rule, until)))
        self.settle("ended")

        # Daily becomes weekly on the weekday of the period's first day, weekly becomes daily.
        other = "FREQ=DAILY" if "WEEKLY" in rule else "FREQ=WEEKLY;BYDAY=" + WEEKDAYS[self.first.weekday()]
        self.edit(lambda e: e.set("RRULE", "RRULE:%s;UNTIL=%s" % (other, until)))
        self.settle("rule changed")

    # Single events wholly outside the period by their Tokyo days are left alone, each with its
    # own line; those inside by their Tokyo days are sent.
    def test_single_events_at_the_edges(self):
        cases = [("Pacific/Auckland", self.first, 1, 30, False), ("Pacific/Auckland", self.first, 10, 0, True),
                 ("America/New_York", self.first - datetime.timedelta(days=1), 21, 0, True),
                 ("America/New_York", self.last, 21, 0, False)]
        calendar = ct.Calendar("")
        for i, (tzid, day, hh, mm, within) in enumerate(cases):
            start = datetime.datetime.combine(day, datetime.time(hh, mm))
            set_times(calendar.new_event(start, start, "edge%d" % i, uid="edge%d@edges.client" % i), tzid, start)
        self.home.put_calendar_text(calendar.text())
        self.assertEqual(self.home.run(), 0, self.home.last_output[-2000:])
        sent = sorted(s["detail"] for s in self.home.schedules())
        self.assertEqual(sent, ["edge%d" % i for i, c in enumerate(cases) if c[4]])
        log = self.home.log_lines()
        for i, c in enumerate(cases):
            self.assertEqual("SKIP PERIOD MAPKEY[u:edge%d@edges.client]" % i in log, not c[4], c)
        self.assertNotIn(REFUSED, log)


def _case(edge):
    def test(self):
        self.check(edge)
    return test


for _edge in EDGES:
    setattr(PeriodEdges, "test_" + _edge.name, _case(_edge))


if __name__ == "__main__":
    unittest.main()
