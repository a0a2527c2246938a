"""Calendar series in the shapes calendar clients write, each alone in a new home, run through the
real program against the emulator: after two runs the groupware shows in the period exactly the
occurrences the calendar shows (each side expanded independently of the program), the calendar
is as the user left it, a third run writes nothing, and that run asks the groupware for the user
and the period's schedules only."""
import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dateutil import rrule  # noqa: E402

import calendar_text as ct  # noqa: E402
import groupware  # noqa: E402
import home  # noqa: E402

# The window then holds a 31 January, a 28 February, a 31 March, a 30 April and Berlin's and New
# York's changes to summer time.
TODAY = datetime.date(2027, 2, 20)
WINDOW = (datetime.datetime.combine(TODAY - datetime.timedelta(days=25), datetime.time()),
          datetime.datetime.combine(TODAY + datetime.timedelta(days=85), datetime.time(23, 59)))
# A series' DTSTART is its first occurrence from this day on.
ANCHOR = TODAY - datetime.timedelta(days=20)
NO_CHANGE_REQUESTS = ["BaseGetUsersById", "ScheduleGetEvents"]


class Shape:
    """One series: its rule lines, where DTSTART's wall time lies ("tokyo", "utc", "floating",
    "date" or a TZID), that time, and what the groupware holds of it: a repeat type, or
    "single" schedules of a divided series. "{until}" in a rule is the UTC (for a series of
    dates: the date) of the wall time 40 days after the first occurrence; "{first+N}" is a
    property's parameters and value for the wall time N days after it."""

    def __init__(self, name, lines, where="tokyo", hh=9, mm=30, minutes=60, holds="single"):
        self.name, self.lines, self.where = name, lines, where
        self.hh, self.mm, self.minutes, self.holds = hh, mm, minutes, holds


SHAPES = [
    # Every weekday, as a desktop mail client and others write a stand-up.
    Shape("every_weekday_daily_by_day", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"], holds="weekday"),
    Shape("every_weekday_daily_by_day_with_week_start",
          ["RRULE:FREQ=DAILY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR;WKST=SU"], holds="weekday"),
    Shape("every_weekday_daily_by_day_until", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL={until}"],
          holds="weekday"),
    Shape("every_weekday_daily_by_day_floating", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"], where="floating",
          holds="weekday"),
    Shape("every_weekday_daily_by_day_all_day", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"], where="date",
          holds="weekday"),
    Shape("every_weekday_weekly", ["RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"], holds="weekday"),
    Shape("monday_wednesday_friday_daily", ["RRULE:FREQ=DAILY;BYDAY=MO,WE,FR"]),
    Shape("every_weekday_evening_in_utc", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"], where="utc", hh=20),
    Shape("every_weekday_evening_in_kolkata", ["RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"], where="Asia/Kolkata",
          hh=21),
    # Months and days the repeat has no part for.
    Shape("every_day_of_february", ["RRULE:FREQ=DAILY;BYMONTH=2"]),
    Shape("every_day_of_january", ["RRULE:FREQ=DAILY;INTERVAL=1;BYMONTH=1"]),
    Shape("tuesdays_of_february", ["RRULE:FREQ=WEEKLY;BYDAY=TU;BYMONTH=2"]),
    Shape("last_day_of_the_month", ["RRULE:FREQ=MONTHLY;BYMONTHDAY=-1"]),
    Shape("last_day_of_the_month_all_day", ["RRULE:FREQ=MONTHLY;BYMONTHDAY=-1"], where="date"),
    Shape("the_first_and_the_fifteenth", ["RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15"]),
    Shape("last_friday_by_set_position", ["RRULE:FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1"]),
    Shape("last_weekday_of_the_month", ["RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"]),
    Shape("every_day_but_weekends_by_exrule", ["RRULE:FREQ=DAILY", "EXRULE:FREQ=WEEKLY;BYDAY=SA,SU"]),
    Shape("every_other_week", ["RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH"]),
    Shape("ten_days", ["RRULE:FREQ=DAILY;COUNT=10"]),
    Shape("ten_days_but_the_third", ["RRULE:FREQ=DAILY;COUNT=10", "EXDATE{first+2}"]),
    Shape("every_monday_but_the_second", ["RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE{first+7}"], holds="week"),
    Shape("yearly", ["RRULE:FREQ=YEARLY"]),
    # Shapes one repeat holds.
    Shape("every_day", ["RRULE:FREQ=DAILY"], holds="day"),
    Shape("every_day_until", ["RRULE:FREQ=DAILY;UNTIL={until}"], holds="day"),
    Shape("every_monday", ["RRULE:FREQ=WEEKLY;BYDAY=MO"], holds="week"),
    Shape("every_monday_in_utc", ["RRULE:FREQ=WEEKLY;BYDAY=MO"], where="utc", hh=0, holds="week"),
    Shape("every_monday_evening_in_kolkata", ["RRULE:FREQ=WEEKLY;BYDAY=MO"], where="Asia/Kolkata", hh=21,
          holds="week"),
    Shape("every_friday_all_day", ["RRULE:FREQ=WEEKLY;BYDAY=FR"], where="date", holds="week"),
    Shape("every_thursday_daily_by_day", ["RRULE:FREQ=DAILY;BYDAY=TH"], holds="week"),
    Shape("the_fifteenth", ["RRULE:FREQ=MONTHLY;BYMONTHDAY=15"], holds="month"),
    Shape("the_thirty_first", ["RRULE:FREQ=MONTHLY;BYMONTHDAY=31"], holds="month"),
    Shape("second_tuesday", ["RRULE:FREQ=MONTHLY;BYDAY=2TU"], holds="2ndweek"),
    Shape("last_friday", ["RRULE:FREQ=MONTHLY;BYDAY=-1FR"], holds="lastweek"),
    # Zones whose summer time moves the Tokyo time.
    Shape("berlin_tuesday_evening", ["RRULE:FREQ=WEEKLY;BYDAY=TU"], where="Europe/Berlin", hh=18),
    Shape("new_york_second_thursday", ["RRULE:FREQ=MONTHLY;BYDAY=2TH"], where="America/New_York", hh=13, mm=15),
]


def wall_first(shape):
    """DTSTART as the shape's wall time (naive; a date for a series of dates): the first
    occurrence on or after the anchor."""
    start = datetime.datetime.combine(ANCHOR, datetime.time(shape.hh, shape.mm))
    if not any(line.startswith("RRULE:") for line in shape.lines):
        return start.date() if shape.where == "date" else start
    # The first occurrence does not depend on the end.
    text = "\n".join(";".join(p for p in line.split(";") if not p.startswith("UNTIL=")) for line in shape.lines
                     if line.startswith(("RRULE:", "EXRULE:")))
    first = rrule.rrulestr(text, dtstart=start, forceset=True)[0]
    return first.date() if shape.where == "date" else first


def value_text(shape, wall):
    """A DTSTART-like property's parameters and value for a wall time of the shape."""
    if shape.where == "date":
        return ";VALUE=DATE:" + wall.strftime("%Y%m%d")
    text = wall.strftime("%Y%m%dT%H%M%S")
    if shape.where == "utc":
        return ":" + text + "Z"
    if shape.where == "floating":
        return ":" + text
    return ";TZID=%s:%s" % ("Asia/Tokyo" if shape.where == "tokyo" else shape.where, text)


def until_text(shape, first):
    last = first + datetime.timedelta(days=40)
    if shape.where == "date":
        return last.strftime("%Y%m%d")
    if shape.where == "utc":
        return last.strftime("%Y%m%dT%H%M%SZ")
    zone = ct.TOKYO if shape.where in ("tokyo", "floating") else ct.zone_info(shape.where)
    return last.replace(tzinfo=zone).astimezone(ct.UTC).strftime("%Y%m%dT%H%M%SZ")


def calendar_of(shape, lines_after=()):
    first = wall_first(shape)
    end = first + (datetime.timedelta(days=1) if shape.where == "date" else datetime.timedelta(minutes=shape.minutes))
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//series shapes//EN"] + ct.TOKYO_ZONE
    if shape.where in ct.ZONE_BLOCKS:
        lines += ct.ZONE_BLOCKS[shape.where]
    lines += ["BEGIN:VEVENT", "UID:%s@shapes.client" % shape.name, "DTSTAMP:20270101T000000Z",
              "CREATED:20270101T000000Z", "LAST-MODIFIED:20270101T000000Z",
              "DTSTART" + value_text(shape, first), "DTEND" + value_text(shape, end)]
    for line in shape.lines:
        line = line.replace("{until}", until_text(shape, first))
        lines.append(re.sub(r"\{first\+(\d+)\}",
                            lambda m: value_text(shape, first + datetime.timedelta(days=int(m.group(1)))), line))
    lines += list(lines_after) + ["SUMMARY:" + shape.name.replace("_", " "), "END:VEVENT", "END:VCALENDAR"]
    return "\r\n".join(lines) + "\r\n"


class SeriesShapes(unittest.TestCase):
    def check(self, text, holds):
        h = home.Home(today=TODAY)
        try:
            h.put_calendar_text(text)
            want = sorted(ct.occurrences(text, *WINDOW))
            self.assertTrue(want, "the shape shows in the window")
            for _ in range(2):
                self.assertEqual(h.run(), 0, h.last_output[-2000:])
            self.assertEqual(sorted(groupware.occurrences(h.schedules(), *WINDOW)), want,
                             "the groupware shows the calendar's occurrences, each once")
            self.assertEqual(sorted(ct.occurrences(h.calendar_text(), *WINDOW)), want,
                             "the calendar keeps what the user wrote")
            kinds = sorted({s["repeat_info"]["condition"]["type"] if s["event_type"] == "repeat" else "single"
                            for s in h.schedules()})
            self.assertEqual(kinds, [holds])
            text_before, links_before = h.calendar_text(), h.link_rows()
            h.groupware_requests()
            self.assertEqual(h.run(), 0, h.last_output[-2000:])
            self.assertEqual(h.groupware_requests(), NO_CHANGE_REQUESTS, "a run with nothing to do reads only")
            self.assertEqual(h.calendar_text(), text_before)
            self.assertEqual(h.link_rows(), links_before)
        finally:
            h.close()

    # A series of dates alone, no rule: its occurrences in the period, each its own schedule.
    def test_dates_without_a_rule(self):
        shape = Shape("dates_without_a_rule", [])
        first = wall_first(shape)
        rdates = ",".join((first + datetime.timedelta(days=d)).strftime("%Y%m%dT%H%M%S") for d in (9, 23))
        self.check(calendar_of(shape, ["RDATE;TZID=Asia/Tokyo:" + rdates]), "single")


def _case(shape):
    def test(self):
        self.check(calendar_of(shape), shape.holds)
    return test


for _shape in SHAPES:
    setattr(SeriesShapes, "test_" + _shape.name, _case(_shape))


if __name__ == "__main__":
    unittest.main()
