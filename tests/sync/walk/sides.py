"""User edits on either side, named by a tag that every title of the item begins with: the
calendar side edits the calendar row text as calendar clients do, the groupware side goes
through the emulator's admin commands as the groupware's own screens do. Days are offsets
from today (Tokyo)."""
import datetime

import calendar_text as ct
import groupware as gw

WEEKDAYS = ("MO", "TU", "WE", "TH", "FR", "SA", "SU")


def today():
    return ct.now().astimezone(ct.TOKYO).date()


def day_of(offset):
    return today() + datetime.timedelta(days=offset)


def moment(offset, hh, mm=0):
    return datetime.datetime.combine(day_of(offset), datetime.time(hh, mm))


def as_day(value):
    return value.date() if isinstance(value, datetime.datetime) else value


CHANGING_ZONES = ("America/New_York", "Europe/Berlin")


def change_dates(first, last):
    """(tzid, date) of each change of daylight saving in New York and Berlin from the date `first`
    to `last`."""
    found = []
    for tzid in CHANGING_ZONES:
        zone = ct.zone_info(tzid)
        day = first
        while day <= last:
            noon = datetime.datetime.combine(day, datetime.time(12), tzinfo=zone)
            before = datetime.datetime.combine(day - datetime.timedelta(days=1), datetime.time(12), tzinfo=zone)
            if noon.utcoffset() != before.utcoffset():
                found.append((tzid, day))
            day += datetime.timedelta(days=1)
    return found


def change_days(first, last):
    """(tzid, day offset) of each change of daylight saving on the days `first` to `last` (offsets
    from today)."""
    return [(tzid, (day - today()).days) for tzid, day in change_dates(day_of(first), day_of(last))]


def tag_of(title):
    return title.split(" ")[0] if title else ""


def nth_of(day):
    return (day.day - 1) // 7 + 1


# Every weekday, as some clients write it (a weekly rule) and others (a daily one).
WEEKDAY_FREQS = ("weekdays", "weekdays-daily")


def rule_of(freq, d):
    """The RRULE (without its end) of a series of that kind starting on the date `d`."""
    return {"daily": "FREQ=DAILY", "weekly": "FREQ=WEEKLY;BYDAY=" + WEEKDAYS[d.weekday()],
            "weekdays": "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "weekdays-daily": "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR",
            "monthly": "FREQ=MONTHLY;BYMONTHDAY=%d" % d.day,
            "monthly-nth": "FREQ=MONTHLY;BYDAY=%d%s" % (nth_of(d), WEEKDAYS[d.weekday()])}[freq]


def slot_of(master, day):
    """The series' own slot on a day (an offset): its start time then, or the day for a series of days."""
    start = master.start()
    if not isinstance(start, datetime.datetime):
        return day_of(day)
    return datetime.datetime.combine(day_of(day), start.time())


class CalendarSide:
    name = "calendar"

    def __init__(self, home):
        self.home = home

    def _edit(self, change):
        calendar = ct.Calendar(self.home.calendar_text())
        change(calendar)
        self.home.put_calendar_text(calendar.text())

    def _master(self, calendar, tag, series=None):
        for event in calendar.masters():
            if tag_of(event.summary) == tag and (series is None or bool(event.rrule()) == series):
                return event
        raise LookupError("no %s event %s in the calendar" % ("series" if series else "", tag))

    def add_single(self, tag, day, hh, mm=0, minutes=60):
        start = moment(day, hh, mm)
        self._edit(lambda c: c.new_event(start, start + datetime.timedelta(minutes=minutes), tag))

    def add_series(self, tag, freq, day, hh, mm=0, minutes=60, until_day=None, count=None, until_style="utc"):
        start = moment(day, hh, mm)
        d = start.date()
        rule = rule_of(freq, d)
        if until_day is not None:
            last = moment(until_day, hh, mm)
            rule += ";UNTIL=" + (ct.utc_text(last) if until_style == "utc" else ct.tokyo_text(last))
        elif count is not None:
            rule += ";COUNT=%d" % count
        self._edit(lambda c: c.new_event(start, start + datetime.timedelta(minutes=minutes), tag,
                                         ["RRULE:" + rule]))

    def retitle(self, tag, title):
        def change(c):
            event = self._master(c, tag)
            event.set("SUMMARY", "SUMMARY:" + ct.escape(title))
            event.touch()
        self._edit(change)

    def move_single(self, tag, day, hh, mm=0):
        def change(c):
            event = self._master(c, tag, series=False)
            length = event.end() - event.start()
            start = moment(day, hh, mm)
            event.set("DTSTART", "DTSTART;TZID=Asia/Tokyo:" + ct.tokyo_text(start))
            event.set("DTEND", "DTEND;TZID=Asia/Tokyo:" + ct.tokyo_text(start + length))
            event.touch()
        self._edit(change)

    def delete(self, tag, series=None):
        """Deletes one event, a series with its moved occurrences."""
        self._edit(lambda c: c.remove_uid(self._master(c, tag, series).uid))

    def exclude(self, tag, day):
        """Deletes one occurrence of the series: an EXDATE at its slot."""
        def change(c):
            master = self._master(c, tag, series=True)
            slot = slot_of(master, day)
            for o in c.overrides(master.uid):
                if o.recurrence_id == slot:
                    c.events.remove(o)
            master.add(ct.time_line("EXDATE", slot, master))
            master.touch()
        self._edit(change)

    def override(self, tag, day, new_day, hh, mm=0, title=None):
        """Moves one occurrence of the series: an overridden instance."""
        def change(c):
            master = self._master(c, tag, series=True)
            slot = datetime.datetime.combine(day_of(day), master.start().time())
            length = master.end() - master.start()
            recurrence_id = ct.time_line("RECURRENCE-ID", slot, master)
            for o in c.overrides(master.uid):
                if o.recurrence_id == slot:
                    # A client keeps an exception's RECURRENCE-ID as it was written, whatever
                    # zone the series is in now.
                    recurrence_id = next(x for x in o.lines if ct.split_line(x)[0] == "RECURRENCE-ID")
                    c.events.remove(o)
            start = moment(new_day, hh, mm)
            c.new_event(start, start + length, title or master.summary, [recurrence_id], uid=master.uid)
            master.touch()
        self._edit(change)

    def end_series(self, tag, last_day):
        """Ends the series with its occurrence on `last_day` (UNTIL in UTC, as clients write it);
        exclusions and moved occurrences after it go with the rest."""
        def change(c):
            master = self._master(c, tag, series=True)
            last = slot_of(master, last_day)
            # A series of days ends on a date (RFC 5545 3.3.10: UNTIL takes DTSTART's value type).
            until = last.strftime("%Y%m%d") if not isinstance(last, datetime.datetime) else ct.utc_text(last)
            parts = [p for p in master.rrule().split(";") if not p.upper().startswith(("UNTIL=", "COUNT="))]
            master.set("RRULE", "RRULE:" + ";".join(parts + ["UNTIL=" + until]))
            exdates = [(p, v) for p, v in master.all("EXDATE")
                       if all(ct.as_moment(ct.read_time(x, p)) <= ct.as_moment(last) for x in v.split(","))]
            master.set("EXDATE", None)
            for p, v in exdates:
                master.add("EXDATE;%s:%s" % (";".join("%s=%s" % kv for kv in p.items()), v) if p else "EXDATE:" + v)
            for o in c.overrides(master.uid):
                if ct.as_moment(o.recurrence_id) > ct.as_moment(last):
                    c.events.remove(o)
            master.touch()
        self._edit(change)

    def move_series_time(self, tag, hh, mm=0):
        """Another time for every occurrence of a series without moved occurrences; its
        exclusions move along."""
        def change(c):
            master = self._master(c, tag, series=True)
            start, length = master.start(), master.end() - master.start()
            new_start = datetime.datetime.combine(start.date(), datetime.time(hh, mm))
            shift = new_start - start
            master.set("DTSTART", "DTSTART;TZID=Asia/Tokyo:" + ct.tokyo_text(new_start))
            master.set("DTEND", "DTEND;TZID=Asia/Tokyo:" + ct.tokyo_text(new_start + length))
            parts = []
            for p in master.rrule().split(";"):
                if p.upper().startswith("UNTIL=") and len(p) > 14:
                    until = ct.read_time(p[6:], {}) + shift
                    p = "UNTIL=" + (ct.utc_text(until) if p.endswith("Z") else ct.tokyo_text(until))
                parts.append(p)
            master.set("RRULE", "RRULE:" + ";".join(parts))
            exdates = [ct.read_time(x, p) for p, v in master.all("EXDATE") for x in v.split(",")]
            master.set("EXDATE", None)
            for x in exdates:
                master.add("EXDATE;TZID=Asia/Tokyo:" + ct.tokyo_text(ct.as_moment(x) + shift))
            master.touch()
        self._edit(change)

    def occurrences(self, window_start, window_end):
        return ct.occurrences(self.home.calendar_text(), window_start, window_end)

    # ---- events in other zones, occurrences moved beyond the period ----

    def add_zoned(self, tag, tzid, with_zone, freq, day, hh, mm=0, minutes=60, until_day=None, until_hour=0,
                  allday=False):
        """An event (freq None) or a series at a wall time of another zone, with the zone's
        VTIMEZONE in the text or named by TZID alone (an IANA or a Windows name); a series' UNTIL
        in UTC, at any hour of its last day there. An all-day event carries the TZID on its dates,
        as some clients write it."""
        zone = ct.zone_info(tzid)
        if freq in WEEKDAY_FREQS and day_of(day).weekday() >= 5:
            day += 7 - day_of(day).weekday()  # a series starts on one of its own days
        start = moment(day, hh, mm)  # the zone's wall time
        end = start + datetime.timedelta(minutes=minutes)
        d = start.date()
        extra = []
        if freq is not None:
            rule = rule_of(freq, d)
            if until_day is not None:
                until = datetime.datetime.combine(day_of(until_day), datetime.time(until_hour)).replace(tzinfo=zone)
                rule += ";UNTIL=" + until.astimezone(ct.UTC).strftime("%Y%m%dT%H%M%SZ")
            extra.append("RRULE:" + rule)

        def change(c):
            if with_zone and not any("TZID:" + tzid in b for b in c.others):
                c.others.append(list(ct.ZONE_BLOCKS[tzid]))
            event = c.new_event(start, end, tag, extra)
            if allday:
                event.set("DTSTART", "DTSTART;TZID=%s;VALUE=DATE:%s" % (tzid, d.strftime("%Y%m%d")))
                event.set("DTEND", "DTEND;TZID=%s;VALUE=DATE:%s" % (
                    tzid, (d + datetime.timedelta(days=1)).strftime("%Y%m%d")))
                return
            event.set("DTSTART", "DTSTART;TZID=%s:%s" % (tzid, ct.tokyo_text(start)))
            event.set("DTEND", "DTEND;TZID=%s:%s" % (tzid, ct.tokyo_text(end)))
        self._edit(change)

    def moved_beyond(self, tag, after):
        """Days (offsets) of the slots of the series' occurrences moved to after `after`."""
        c = ct.Calendar(self.home.calendar_text())
        master = self._master(c, tag, series=True)
        return sorted((o.recurrence_id.date() - today()).days for o in c.overrides(master.uid)
                      if ct.as_moment(o.start()) > after)

    def start_of(self, tag, series=None):
        """Where the event an edit of the tag would change begins (a Tokyo datetime)."""
        return ct.as_moment(self._master(ct.Calendar(self.home.calendar_text()), tag, series).start())

    def series_look(self, tag):
        """The title and start time of the tag's series' own occurrences (None for days)."""
        master = self._master(ct.Calendar(self.home.calendar_text()), tag, series=True)
        start = master.start()
        return master.summary, start.time() if isinstance(start, datetime.datetime) else None

    def all_day(self, tag):
        """Whether the tag's series is one of days."""
        return self.series_look(tag)[1] is None

    def zoned(self, tag):
        """Whether the tag's series runs on the clock of a zone other than Tokyo's."""
        return ct.own_zone(self._master(ct.Calendar(self.home.calendar_text()), tag, series=True)) is not None

    def items(self):
        """tag -> kinds of its events ("single", "series", "override")."""
        found = {}
        for e in ct.Calendar(self.home.calendar_text()).events:
            kind = "override" if e.get("RECURRENCE-ID") else ("series" if e.rrule() else "single")
            found.setdefault(tag_of(e.summary), []).append(kind)
        return found


class GroupwareSide:
    name = "groupware"

    def __init__(self, home):
        self.home = home

    def _find(self, tag, repeat=None):
        for s in sorted(self.home.schedules(), key=lambda s: int(s["id"])):
            if tag_of(s["detail"]) == tag and (repeat is None or (s["event_type"] == "repeat") == repeat):
                return s
        raise LookupError("no %s schedule %s in the groupware" % ("repeat" if repeat else "", tag))

    def add_single(self, tag, day, hh, mm=0, minutes=60):
        start = moment(day, hh, mm)
        self.home.add_schedule({"event_type": "normal", "detail": tag, "datetimes": [
            {"start": start.isoformat(), "end": (start + datetime.timedelta(minutes=minutes)).isoformat()}]})

    def add_repeat(self, tag, kind, day, hh, mm=0, minutes=60, end_day=None, allday=False):
        """A repeat at a time of day, or of whole days (`allday`: no times, as the groupware's
        screen makes it)."""
        start = moment(day, hh, mm)
        d = start.date()
        condition = {"type": kind, "start_date": d.isoformat(),
                     "end_date": day_of(end_day).isoformat() if end_day is not None else "",
                     "start_time": "" if allday else start.time().isoformat(),
                     "end_time": "" if allday else (start + datetime.timedelta(minutes=minutes)).time().isoformat(),
                     "day": str(d.day) if kind == "month" else "",
                     "week": str((d.weekday() + 1) % 7) if kind not in ("day", "weekday", "month") else ""}
        self.home.add_schedule({"event_type": "repeat", "detail": tag, "allday": allday,
                                "repeat_info": {"condition": condition, "exclusive_datetimes": []}})

    def retitle(self, tag, title):
        self.home.modify_schedule(self._find(tag)["id"], {"detail": title})

    def move_single(self, tag, day, hh, mm=0):
        s = self._find(tag, repeat=False)
        first = s["datetimes"][0]
        length = gw.read_time(first["end"]) - gw.read_time(first["start"])
        start = moment(day, hh, mm)
        self.home.modify_schedule(s["id"], {"datetimes": [
            {"start": start.isoformat(), "end": (start + length).isoformat(), "facility_id": ""}]})

    def delete(self, tag, repeat=None):
        self.home.delete_schedule(self._find(tag, repeat)["id"])

    def exclude(self, tag, day):
        """Deletes one occurrence of the repeat, as the groupware's screen does: an exclusion."""
        s = self._find(tag, repeat=True)
        info = s["repeat_info"]
        d = day_of(day)
        info["exclusive_datetimes"] = list(info.get("exclusive_datetimes") or []) + [
            {"start": d.isoformat() + "T00:00:00", "end": (d + datetime.timedelta(days=1)).isoformat() + "T00:00:00"}]
        self.home.modify_schedule(s["id"], {"repeat_info": info})

    def detach(self, tag, day, new_day, hh, mm=0, title=None):
        """Changes one occurrence of the repeat: the groupware excludes its day and makes it a
        schedule of its own."""
        s = self._find(tag, repeat=True)
        condition = s["repeat_info"]["condition"]
        length = (datetime.datetime.strptime(condition["end_time"], "%H:%M:%S")
                  - datetime.datetime.strptime(condition["start_time"], "%H:%M:%S"))
        self.exclude(tag, day)
        start = moment(new_day, hh, mm)
        self.home.add_schedule({"event_type": "normal", "detail": title or s["detail"], "datetimes": [
            {"start": start.isoformat(), "end": (start + length).isoformat()}]})

    def end_repeat(self, tag, last_day):
        s = self._find(tag, repeat=True)
        info = s["repeat_info"]
        last = day_of(last_day)
        info["condition"]["end_date"] = last.isoformat()
        info["exclusive_datetimes"] = [x for x in info.get("exclusive_datetimes") or []
                                       if gw.read_time(x["start"]).date() <= last]
        self.home.modify_schedule(s["id"], {"repeat_info": info})

    def move_repeat_time(self, tag, hh, mm=0):
        s = self._find(tag, repeat=True)
        info = s["repeat_info"]
        condition = info["condition"]
        length = (datetime.datetime.strptime(condition["end_time"], "%H:%M:%S")
                  - datetime.datetime.strptime(condition["start_time"], "%H:%M:%S"))
        start = datetime.datetime.combine(day_of(0), datetime.time(hh, mm))
        condition["start_time"] = start.time().isoformat()
        condition["end_time"] = (start + length).time().isoformat()
        self.home.modify_schedule(s["id"], {"repeat_info": info})

    def occurrences(self, window_start, window_end):
        return gw.occurrences(self.home.schedules(), window_start, window_end)

    def series_look(self, tag):
        s = self._find(tag, repeat=True)
        start = s["repeat_info"]["condition"]["start_time"]
        return s["detail"], datetime.datetime.strptime(start, "%H:%M:%S").time() if start else None

    def all_day(self, tag):
        return self.series_look(tag)[1] is None

    def items(self):
        found = {}
        for s in self.home.schedules():
            # An all-day schedule (a zoned all-day event sent across) has days, not times to move.
            kind = "series" if s["event_type"] == "repeat" else ("single" if s.get("datetimes") else "allday")
            found.setdefault(tag_of(s["detail"]), []).append(kind)
        return found
