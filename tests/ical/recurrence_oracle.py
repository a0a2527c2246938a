#!/usr/bin/env python3
"""Independent oracle for the recurrence rule expansion.

Generates seeded RRULEs and expands each with python-dateutil over a window.
One line per case, tab separated:
    DTSTART  RRULE  WINDOW-START  WINDOW-END  INSTANCES (comma separated)
Window start is inclusive, window end exclusive. Exit code 77: dateutil missing.

With --calendar FILE it reads a calendar instead and prints, one line each, the instances of
its VEVENTs whose start lies in [--from, --to) (UTC texts): "start/end", zoned and UTC times in
UTC ("...Z"), floating times and dates as written. Zones: the file's VTIMEZONEs (dateutil's
tzical), else the system's zone data by name (Windows names through WINDOWS_ZONES), else UTC.
A local time skipped by a DST change takes the offset before it (RFC 5545 3.3.5; dateutil
gives the later one), a repeated one its first occurrence. An instance lasts the exact time from
DTSTART to DTEND, or its DURATION: weeks and days on the wall clock, the rest exact (RFC 5545
3.3.6, 3.8.5.3). An overridden instance replaces the occurrence at its RECURRENCE-ID
instant; without DTEND or DURATION it keeps its master's length; with RANGE=THISANDFUTURE the
later occurrences move as it moved and take its length. VEVENTs without UID stand alone; other
components are skipped whole. One rule of ours, not RFC 5545's: an event of a date without
DTEND or DURATION ends where it starts. A rule without a valid FREQ, with an UNTIL that is
no date or date-time or with another scale than Gregorian adds nothing, and an event whose
DTSTART, DTEND or DURATION does not parse has no instance (its times are not known; the model
keeps such values as text and does not use them).

The generator only makes rules on which RFC 5545 and our expansion agree by
design; the exclusions below name the deliberate rules of our expansion:
  - DTSTART is always the first instance and COUNT includes it, so every DTSTART
    is chosen as the first occurrence of its rule (and checked to be one);
  - ordinal BYDAY entries only under MONTHLY and YEARLY (RFC 5545), and not
    beside BYMONTHDAY/BYYEARDAY (there they count within the month);
  - BYYEARDAY only under YEARLY and BYWEEKNO only under YEARLY with BYDAY and
    without BYMONTH/BYMONTHDAY/BYYEARDAY (our table expands them in turn);
  - YEARLY BYMONTHDAY only beside BYMONTH (otherwise the month of DTSTART);
  - UNTIL of the same value type as DTSTART;
  - WEEKLY with BYSETPOS only from a DTSTART on WKST (dateutil takes the first week's
    set from DTSTART on, not the whole week);
  - BYWEEKNO only where dateutil counts the weeks of the year before correctly (it
    measures them with the length of the current year), and not naming week 1 of the
    next year by its negative number.
"""
import argparse
import calendar
import datetime as dt
import io
import random
import re
import signal
import sys

try:
    from dateutil import tz
    from dateutil.rrule import rrulestr, rruleset
except ImportError:  # pragma: no cover
    sys.exit(77)

FREQS = ["SECONDLY", "MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"]
DAYS = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"]
UNIT_SECONDS = [1, 60, 3600, 86400, 7 * 86400, 31 * 86400, 366 * 86400]
MAX_INSTANCES = 1500
FIRST = dt.datetime(1901, 1, 1)
LAST = dt.datetime(2101, 1, 1)


def fmt(t, date_only):
    if date_only:
        return "%04d%02d%02d" % (t.year, t.month, t.day)
    return "%04d%02d%02dT%02d%02d%02d" % (t.year, t.month, t.day, t.hour, t.minute, t.second)


def some(rng, values, most=3):
    return sorted(rng.sample(values, rng.randint(1, min(most, len(values)))),
                  key=lambda v: (isinstance(v, str), v))


def nums(values):
    return ",".join(str(v) for v in values)


def byday(rng, ordinal_range=None):
    days = rng.sample(range(7), rng.randint(1, 3))
    out = []
    for d in days:
        if ordinal_range and rng.random() < 0.6:
            n = rng.choice([v for v in range(-ordinal_range, ordinal_range + 1) if v != 0])
            out.append("%d%s" % (n, DAYS[d]))
        else:
            out.append(DAYS[d])
    return ",".join(out)


def monthdays(rng):
    return some(rng, list(range(1, 32)) + list(range(-31, 0)), 3)


def time_parts(rng, freq, parts, date_only):
    if date_only:
        return
    if rng.random() < 0.3:
        parts.append("BYHOUR=" + nums(some(rng, list(range(24)), 3 if freq >= 3 else 8)))
    if rng.random() < 0.25:
        parts.append("BYMINUTE=" + nums(some(rng, list(range(60)), 3 if freq >= 2 else 10)))
    if rng.random() < 0.2:
        parts.append("BYSECOND=" + nums(some(rng, list(range(60)), 3 if freq >= 1 else 10)))


def expands(f, parts):
    """Whether a period can hold more than one candidate (BYSETPOS is pointless otherwise)."""
    names = [p.split("=")[0] for p in parts]
    if f >= 5 and any(n in names for n in ("BYDAY", "BYMONTHDAY", "BYYEARDAY", "BYWEEKNO")):
        return True
    if f == 4 and "BYDAY" in names:
        return True
    return ((f >= 3 and "BYHOUR" in names) or (f >= 2 and "BYMINUTE" in names)
            or (f >= 1 and "BYSECOND" in names))


def make_rule(rng, freq, date_only):
    f = FREQS.index(freq)
    parts = ["FREQ=" + freq]
    interval = rng.choice([1, 1, 1, 2, 3, 5])
    if interval > 1:
        parts.append("INTERVAL=%d" % interval)
    if freq == "YEARLY":
        mode = rng.choice(["month", "month", "weekno", "yearday", "day", "plain"])
        if mode == "month":
            parts.append("BYMONTH=" + nums(some(rng, list(range(1, 13)))))
            r = rng.random()
            if r < 0.35:
                parts.append("BYMONTHDAY=" + nums(monthdays(rng)))
            elif r < 0.75:
                parts.append("BYDAY=" + byday(rng, 5))
        elif mode == "weekno":
            # dateutil does not look for week -53 of the next year among the last days of a year
            parts.append("BYWEEKNO=" + nums(some(rng, list(range(1, 54)) + list(range(-52, 0)))))
            parts.append("BYDAY=" + byday(rng))
        elif mode == "yearday":
            parts.append("BYYEARDAY=" + nums(some(rng, list(range(1, 367)) + list(range(-366, 0)))))
            if rng.random() < 0.3:
                parts.append("BYDAY=" + byday(rng))
        elif mode == "day":
            parts.append("BYDAY=" + byday(rng, 53))
    elif freq == "MONTHLY":
        if rng.random() < 0.3:
            parts.append("BYMONTH=" + nums(some(rng, list(range(1, 13)), 4)))
        r = rng.random()
        if r < 0.4:
            parts.append("BYMONTHDAY=" + nums(monthdays(rng)))
            if rng.random() < 0.3:
                parts.append("BYDAY=" + byday(rng))
        elif r < 0.85:
            parts.append("BYDAY=" + byday(rng, 5))
    else:
        if rng.random() < 0.3:
            parts.append("BYMONTH=" + nums(some(rng, list(range(1, 13)), 6)))
        if freq != "WEEKLY" and rng.random() < 0.25:
            parts.append("BYMONTHDAY=" + nums(some(rng, list(range(1, 32)) + list(range(-31, 0)), 8)))
        if rng.random() < 0.5:
            parts.append("BYDAY=" + byday(rng))
    time_parts(rng, f, parts, date_only)
    if expands(f, parts) and rng.random() < 0.3:
        parts.append("BYSETPOS=" + nums(some(rng, [1, 2, 3, -1, -2, 5, -5])))
    if rng.random() < 0.3:
        parts.append("WKST=" + rng.choice(DAYS))
    return parts


def random_start(rng, date_only):
    days = (LAST - FIRST).days - 400
    t = FIRST + dt.timedelta(days=rng.randrange(days))
    if date_only:
        return t
    return t.replace(hour=rng.randrange(24), minute=rng.randrange(60), second=rng.choice([0, 0, rng.randrange(60)]))


def make_case(rng):
    freq = rng.choice(FREQS)
    f = FREQS.index(freq)
    date_only = f >= 3 and rng.random() < 0.2
    parts = make_rule(rng, freq, date_only)
    seed_start = random_start(rng, date_only)
    try:
        probe = rrulestr(";".join(parts), dtstart=seed_start)
    except ValueError:  # dateutil refuses some BYxxx/INTERVAL pairs
        return None
    start = probe.after(seed_start, inc=True)
    if start is None or not (FIRST <= start < LAST - dt.timedelta(days=200)):
        return None
    interval = 1
    for p in parts:
        if p.startswith("INTERVAL="):
            interval = int(p[9:])
    step = UNIT_SECONDS[f] * interval
    end_kind = rng.choice(["count", "until", "none"])
    if end_kind == "count":
        parts.insert(1, "COUNT=%d" % rng.randint(1, 40))
    elif end_kind == "until":
        until = start + dt.timedelta(seconds=step * rng.randint(0, 60) + rng.randrange(step))
        if until >= LAST:
            until = LAST - dt.timedelta(days=1)
        parts.insert(1, "UNTIL=" + fmt(until, date_only))
    rule = ";".join(parts)
    oracle = rrulestr(rule, dtstart=start)
    if oracle[0] != start:
        return None
    wkst = week_start(parts)
    if freq == "WEEKLY" and any(p.startswith("BYSETPOS=") for p in parts) and start.weekday() != wkst:
        return None
    ws = start + dt.timedelta(seconds=step * rng.randint(-5, 40))
    we = ws + dt.timedelta(seconds=step * rng.randint(1, 30))
    if date_only:
        ws = ws.replace(hour=0, minute=0, second=0)
        we = we.replace(hour=0, minute=0, second=0)
    if ws < FIRST:
        ws = FIRST
    if we > LAST:
        we = LAST
    if we <= ws:
        return None
    for p in parts:
        if p.startswith("BYWEEKNO=") and dateutil_miscounts_weeks(
                [int(v) for v in p[9:].split(",")], wkst, start.year, we.year):
            return None
    out = []
    for t in oracle.xafter(ws, count=MAX_INSTANCES + 1, inc=True):
        if t >= we:
            break
        out.append(fmt(t, date_only))
    if len(out) > MAX_INSTANCES:
        return None
    return "\t".join([fmt(start, date_only), rule, fmt(ws, False), fmt(we, False), ",".join(out)])


def weeks_in_year(year, wkst):
    """Weeks of the year per RFC 5545 (wkst: Monday 0 .. Sunday 6)."""
    def first_week_start(y):
        jan1 = dt.date(y, 1, 1)
        start = jan1 - dt.timedelta(days=(jan1.weekday() - wkst) % 7)
        return start + dt.timedelta(days=7) if (jan1 - start).days > 3 else start
    return (first_week_start(year + 1) - first_week_start(year)).days // 7


def dateutil_miscounts_weeks(weeknos, wkst, first_year, last_year):
    """Whether dateutil's count of the previous year's weeks (for the days before week 1) is
    wrong for a year in the range and the rule names either count, or the rule names week 1
    of the next year by its negative number (dateutil does not look for that one)."""
    for year in range(first_year, last_year + 1):
        if -weeks_in_year(year + 1, wkst) in weeknos:
            return True
        yearweekday = dt.date(year, 1, 1).weekday()
        no1wkst = (7 - yearweekday + wkst) % 7
        if no1wkst == 0 or no1wkst >= 4 or -1 in weeknos:
            continue
        lyearweekday = dt.date(year - 1, 1, 1).weekday()
        if (7 - lyearweekday + wkst) % 7 >= 4:
            lyearlen = 366 if calendar.isleap(year - 1) else 365
            theirs = 52 + (lyearlen + (lyearweekday - wkst) % 7) % 7 // 4
        else:
            yearlen = 366 if calendar.isleap(year) else 365
            theirs = 52 + (yearlen - no1wkst) % 7 // 4
        ours = weeks_in_year(year - 1, wkst)
        if theirs != ours and (theirs in weeknos or ours in weeknos):
            return True
    return False


def week_start(parts):
    for p in parts:
        if p.startswith("WKST="):
            return (DAYS.index(p[5:]) + 6) % 7
    return 0


WINDOWS_ZONES = {
    "Tokyo Standard Time": "Asia/Tokyo",
    "Pacific Standard Time": "America/Los_Angeles",
    "W. Europe Standard Time": "Europe/Berlin",
    "Romance Standard Time": "Europe/Paris",
    "Eastern Standard Time": "America/New_York",
}


def content_lines(text):
    lines = []
    for raw in text.replace("\r\n", "\n").split("\n"):
        if raw[:1] in (" ", "\t") and lines:
            lines[-1] += raw[1:]
        elif raw:
            lines.append(raw)
    return lines


def split_property(line):
    """(NAME, {PARAM: value}, value); quoted parameter values may hold ':' and ';'."""
    head, quoted, i = "", False, 0
    while i < len(line):
        c = line[i]
        if c == '"':
            quoted = not quoted
        elif c == ":" and not quoted:
            break
        head += c
        i += 1
    value = line[i + 1:]
    parts, cur, quoted = [], "", False
    for c in head:
        if c == '"':
            quoted = not quoted
            continue
        if c == ";" and not quoted:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    parts.append(cur)
    params = {}
    for p in parts[1:]:
        k, _, v = p.partition("=")
        params[k.upper()] = v
    return parts[0].upper(), params, value


def read_components(lines):
    """Top-level VEVENTs as property lists, and the text of the VTIMEZONEs."""
    events, zones, stack, current, zone_text = [], [], [], None, []
    for line in lines:
        name, params, value = split_property(line)
        if name == "BEGIN":
            stack.append(value.upper())
            if stack == ["VCALENDAR", "VEVENT"]:
                current = []
            if stack[:2] == ["VCALENDAR", "VTIMEZONE"]:
                zone_text.append(line)
            continue
        if stack[:2] == ["VCALENDAR", "VTIMEZONE"] and not name.startswith("X-"):
            zone_text.append(line)  # (tzical refuses X- properties)
        if name == "END":
            if stack == ["VCALENDAR", "VEVENT"]:
                events.append(current)
                current = None
            if stack == ["VCALENDAR", "VTIMEZONE"]:
                zones.append("\n".join(zone_text) + "\n")
                zone_text = []
            stack.pop()
            continue
        if current is not None and len(stack) == 2:
            current.append((name, params, value))
    return events, zones


# tzical refuses a VTIMEZONE whose TZID is empty; RFC 5545 allows any text, and "TZID=" names it.
EMPTY_TZID = "(empty TZID)"


class Zones:
    def __init__(self, zone_texts):
        self.own = {}
        for text in zone_texts:
            lines = text.split("\n")
            empty = "TZID:" in lines
            if empty:
                text = "\n".join("TZID:" + EMPTY_TZID if line == "TZID:" else line for line in lines)
            parsed = tz.tzical(io.StringIO(text))
            for key in parsed.keys():
                self.own["" if empty and key == EMPTY_TZID else key] = parsed.get(key)

    def get(self, tzid):
        """A TZID names a zone by its text as written, blanks included; one that neither the file
        nor the system knows counts as UTC."""
        if tzid in self.own:
            return self.own[tzid]
        if not tzid.strip():
            return tz.UTC  # (gettz would take an empty name for the local zone)
        return tz.gettz(WINDOWS_ZONES.get(tzid, tzid)) or tz.UTC


def parse_time(value, params, zones):
    """(datetime, kind): kind 'date', 'floating' or 'zoned' (aware); ValueError for a value
    that is not one of the forms exactly (a blank before it included; blanks after it are
    padding)."""
    value = value.rstrip(" \t")
    if not re.fullmatch(r"\d{8}(T\d{6}Z?)?", value):
        raise ValueError(value)
    if params.get("VALUE", "").upper() == "DATE" or len(value) == 8:
        return dt.datetime.strptime(value[:8], "%Y%m%d"), "date"
    t = dt.datetime.strptime(value[:15], "%Y%m%dT%H%M%S")
    if value.endswith("Z"):
        return t.replace(tzinfo=tz.UTC), "zoned"
    if "TZID" in params:
        return t.replace(tzinfo=zones.get(params["TZID"])), "zoned"
    return t, "floating"


def settle(t):
    """A zoned local time as an instant in UTC; one that a DST change skips takes the offset
    before it."""
    if tz.datetime_exists(t):
        return t.astimezone(tz.UTC)
    before = (t - dt.timedelta(days=1)).utcoffset()
    return (t.replace(tzinfo=None) - before).replace(tzinfo=tz.UTC)


def exact(end, start, kind):
    """(days on the wall clock, exact seconds) from start to end."""
    if kind == "zoned":
        end, start = settle(end), settle(start)
    return 0, (end - start).total_seconds()


def plus(t, length, kind):
    """The end of an instance starting at t: an instant in UTC for a zoned t."""
    days, seconds = length
    t = t + dt.timedelta(days=days)
    if kind == "zoned":
        t = settle(t)
    return t + dt.timedelta(seconds=seconds)


def parse_duration(text):
    """(days on the wall clock, exact seconds)."""
    text = text.rstrip(" \t")
    if not re.fullmatch(r"[+-]?P(\d+W|\d+D(T(?=\d)(\d+H)?(\d+M)?(\d+S)?)?|T(?=\d)(\d+H)?(\d+M)?(\d+S)?)", text):
        raise ValueError(text)
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("+-")[1:]
    days, seconds, number = 0, 0, ""
    units = {"H": 3600, "M": 60, "S": 1}
    for c in text:
        if c.isdigit():
            number += c
        elif c in "WD":
            days += int(number or 0) * (7 if c == "W" else 1)
            number = ""
        elif c != "T":
            seconds += int(number or 0) * units[c]
            number = ""
    return sign * days, sign * seconds


def show(t, kind):
    if kind == "date":
        return t.strftime("%Y%m%d")
    if kind == "floating":
        return fmt(t, False)
    return fmt(settle(t).replace(tzinfo=None), False) + "Z"


def usable_rule(text):
    """A rule without a valid FREQ or with an UNTIL that is no date or date-time adds nothing
    (the event stands for its DTSTART alone)."""
    parts = dict(p.partition("=")[::2] for p in text.split(";") if p)
    if parts.get("FREQ") not in FREQS or parts.get("RSCALE", "GREGORIAN").upper() != "GREGORIAN":
        return False
    until = parts.get("UNTIL")
    if until is not None and not re.fullmatch(r"\d{8}(T\d{6}Z?)?", until):
        return False
    return True


def calendar_instances(path, window_start, window_end):
    with open(path, encoding="utf-8") as f:
        events, zone_texts = read_components(content_lines(f.read()))
    zones = Zones(zone_texts)
    masters, overrides = {}, []
    for index, props in enumerate(events):
        first = {}
        for name, params, value in props:
            first.setdefault(name, (params, value))
        uid = first["UID"][1] if "UID" in first else "#%d" % index
        (overrides if "RECURRENCE-ID" in first else []).append((uid, props, first))
        if "RECURRENCE-ID" not in first:
            masters[uid] = (props, first)

    def timing(first, master_length=None):
        """(start, end, kind, length); ValueError when the DTSTART, DTEND or DURATION does not
        parse."""
        start, kind = parse_time(first["DTSTART"][1], first["DTSTART"][0], zones)
        if "DTEND" in first:
            end = parse_time(first["DTEND"][1], first["DTEND"][0], zones)[0]
            if "DURATION" in first:
                parse_duration(first["DURATION"][1])
            length = exact(end, start, kind)
        elif "DURATION" in first:
            length = parse_duration(first["DURATION"][1])
        else:
            length = master_length or (0, 0)
        return start, plus(start, length, kind), kind, length

    def key(t, kind):
        return settle(t) if kind == "zoned" else t

    def inside(t, kind):
        if kind == "zoned":
            t = settle(t).replace(tzinfo=None)
        return window_start <= t < window_end

    out = []
    replaced = {}
    future = {}
    for uid, props, first in overrides:
        try:
            rid, rid_kind = parse_time(first["RECURRENCE-ID"][1], first["RECURRENCE-ID"][0], zones)
        except ValueError:  # replaces no occurrence, has none of its own
            continue
        replaced.setdefault(uid, set()).add(key(rid, rid_kind))
        length = None
        if uid in masters:
            try:
                length = timing(masters[uid][1])[3]
            except ValueError:
                pass
        try:
            start, end, kind, length = timing(first, length)
        except ValueError:  # it still stands for its occurrence, at times not known
            continue
        if first["RECURRENCE-ID"][0].get("RANGE", "").upper() == "THISANDFUTURE":
            future.setdefault(uid, []).append((key(rid, rid_kind), start - rid, length))
        if inside(start, kind):
            out.append(show(start, kind) + "/" + show(end, kind))
    for uid, (props, first) in masters.items():
        try:
            start, end, kind, length = timing(first)
        except ValueError:
            continue
        starts = [start]
        if "RRULE" in first or "RDATE" in first:
            rules = rruleset()
            for name, params, value in props:
                if name == "RRULE" and usable_rule(value):
                    # (parts dateutil does not know: X- parts, the Gregorian scale)
                    known = [p for p in value.split(";") if p and not p.upper().startswith(("X-", "RSCALE="))]
                    rules.rrule(rrulestr(";".join(known), dtstart=start))
                elif name in ("RDATE", "EXDATE"):
                    for item in value.split(","):
                        try:
                            t, _ = parse_time(item.split("/")[0], params, zones)  # a PERIOD by its start
                        except ValueError:  # an item that does not parse adds or removes nothing
                            continue
                        (rules.rdate if name == "RDATE" else rules.exdate)(t)
            rules.rdate(start)
            lo, hi = window_start - dt.timedelta(days=2), window_end + dt.timedelta(days=2)
            if kind == "zoned":
                lo, hi = lo.replace(tzinfo=tz.UTC), hi.replace(tzinfo=tz.UTC)
            starts = list(rules.between(lo, hi, inc=True))
        else:
            for name, params, value in props:
                if name == "EXDATE":
                    starts = []
        for t in starts:
            if key(t, kind) in replaced.get(uid, ()):
                continue
            t_length = length
            moves = [m for m in sorted(future.get(uid, []), key=lambda m: m[0]) if m[0] < key(t, kind)]
            if moves:
                t, t_length = t + moves[-1][1], moves[-1][2]
            if inside(t, kind):
                out.append(show(t, kind) + "/" + show(plus(t, t_length, kind), kind))
    return sorted(out)


class Alarm:
    rang = False


def give_up(*_):
    Alarm.rang = True
    raise TimeoutError()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=20130401)
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("--calendar")
    ap.add_argument("--from", dest="window_from", default="20240101T000000")
    ap.add_argument("--to", dest="window_to", default="20260101T000000")
    args = ap.parse_args()
    if args.calendar:
        window = [dt.datetime.strptime(v, "%Y%m%dT%H%M%S") for v in (args.window_from, args.window_to)]
        for line in calendar_instances(args.calendar, *window):
            print(line)
        return
    signal.signal(signal.SIGALRM, give_up)
    made = 0
    index = 0
    while made < args.count:
        # one generator per case: a case dropped for time leaves the others unchanged
        rng = random.Random(args.seed * 1000003 + index)
        index += 1
        Alarm.rang = False
        signal.setitimer(signal.ITIMER_REAL, 0.03)
        try:
            line = make_case(rng)
            # disarmed inside: an alarm due just after the case must not escape
            signal.setitimer(signal.ITIMER_REAL, 0)
        except Exception:  # dateutil searches without bound for sparse rules
            # dateutil turns some exceptions into its own errors, the alarm's among them
            if not Alarm.rang:
                raise
            line = None
        signal.setitimer(signal.ITIMER_REAL, 0)
        if line is not None:
            print(line)
            made += 1


if __name__ == "__main__":
    main()
