#!/usr/bin/env python3
"""Independent oracle for the recurrence rule expansion.

Generates seeded RRULEs and expands each with python-dateutil over a window.
One line per case, tab separated:
    DTSTART  RRULE  WINDOW-START  WINDOW-END  INSTANCES (comma separated)
Window start is inclusive, window end exclusive. Exit code 77: dateutil missing.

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
import random
import signal
import sys

try:
    from dateutil.rrule import rrulestr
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


def give_up(*_):
    raise TimeoutError()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=20130401)
    ap.add_argument("--count", type=int, default=3000)
    args = ap.parse_args()
    signal.signal(signal.SIGALRM, give_up)
    made = 0
    index = 0
    while made < args.count:
        # one generator per case: a case dropped for time leaves the others unchanged
        rng = random.Random(args.seed * 1000003 + index)
        index += 1
        signal.setitimer(signal.ITIMER_REAL, 0.03)
        try:
            line = make_case(rng)
        except TimeoutError:  # dateutil searches without bound for sparse rules
            line = None
        signal.setitimer(signal.ITIMER_REAL, 0)
        if line is not None:
            print(line)
            made += 1


if __name__ == "__main__":
    main()
