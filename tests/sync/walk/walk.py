"""A walk of user edits on both sides with runs of the program in between. After every
settled run both sides must hold the occurrences the user's edits imply, none lost or
doubled, and a further run must write nothing.

What the edits imply: an item is named by the tag its titles begin with; after an edit on
one side, the item is what that side now shows of it (expanded independently of the
program), and the other side must come to show the same. Between two runs an item is edited
on one side only, so no edit competes with another."""
import datetime
import random
import re

import calendar_text as ct
import sides

KILLED = "killed"
MOVED_TITLE = re.compile(r"^\S+ m\d+$")


class Mismatch(AssertionError):
    pass


def text(o):
    fmt = "%Y-%m-%d %H:%M" if isinstance(o[0], datetime.datetime) else "%Y-%m-%d"
    return "%s..%s %s" % (o[0].strftime(fmt), o[1].strftime(fmt), o[2])


class Walk:
    def __init__(self, home):
        self.home = home
        self.calendar = sides.CalendarSide(home)
        self.groupware = sides.GroupwareSide(home)
        self.expected = {}
        self.steps = []
        today = sides.today()
        # Well inside the period the program works on (a month back, three ahead).
        self.window = (datetime.datetime.combine(today - datetime.timedelta(days=25), datetime.time()),
                       datetime.datetime.combine(today + datetime.timedelta(days=85), datetime.time(23, 59)))

    def side(self, name):
        return self.calendar if name == "calendar" else self.groupware

    def shown(self, side):
        found = {}
        for o in side.occurrences(*self.window) + self.shown_beyond(side):
            found.setdefault(sides.tag_of(o[2]), []).append(o)
        return {tag: sorted(found[tag]) for tag in found}

    # ---- moves beyond the period ----
    # Occurrences moved past the window (and the period) must be on both sides too. Beyond the
    # period a divided series has no schedules, so only moved occurrences (titled "tag mNN") and
    # single items count there.
    BEYOND_DAYS = 200

    def shown_beyond(self, side):
        end = self.window[1]
        far = datetime.datetime.combine(sides.today() + datetime.timedelta(days=self.BEYOND_DAYS), datetime.time())
        kinds = [self.calendar.items(), self.groupware.items()]

        def single(tag):
            # A single item on both sides (a divided series is single schedules in the groupware only;
            # an all-day event is one there too).
            return all(set(k.get(tag, [])) <= {"single", "allday"} for k in kinds)
        return [o for o in side.occurrences(end + datetime.timedelta(minutes=1), far)
                if MOVED_TITLE.match(o[2]) or single(sides.tag_of(o[2]))]

    # Steps: ("calendar"|"groupware", edit, args...), ("run",) for a settled run, or
    # ("run", KILLED, n, made) for a run killed at its n-th groupware request, that request's
    # change made or not.
    def do(self, step):
        self.steps.append(step)
        if step[0] == "run":
            if len(step) > 1:
                self.run_killed(*step[2:])
            else:
                self.settle()
            return
        side = self.side(step[0])
        getattr(side, step[1])(*step[2:])
        tag = step[2]
        now = self.shown(side).get(tag, [])
        if now:
            self.expected[tag] = now
        else:
            self.expected.pop(tag, None)

    def run_killed(self, requests, made):
        self.home.emulator("inject", "--action", "*", "--kind", "kill_caller", "--value", str(requests),
                           *(["--after-action"] if made else []))
        # A run with fewer requests ends normally and leaves the injection armed.
        code = self.home.run()
        self.home.emulator("clear-injections")
        return code

    def _run(self):
        code = self.home.run()
        if code != 0:
            self.fail("the run ended with %d: %s" % (code, self.home.last_output[-2000:]))

    def settle(self):
        self._run()
        self.compare("after the run")
        text_before, links_before = self.home.calendar_text(), self.home.link_rows()
        self.home.groupware_writes()
        self._run()
        writes = self.home.groupware_writes()
        problems = []
        if writes:
            problems.append("the further run wrote to the groupware: %s" % writes)
        if self.home.calendar_text() != text_before:
            problems.append("the further run changed the calendar")
        if self.home.link_rows() != links_before:
            problems.append("the further run changed the link rows")
        if problems:
            self.fail("; ".join(problems))
        self.compare("after a further run")

    def compare(self, when):
        calendar, groupware = self.shown(self.calendar), self.shown(self.groupware)
        lines = []
        for tag in sorted(set(calendar) | set(groupware) | set(self.expected), key=lambda t: (len(t), t)):
            want = self.expected.get(tag, [])
            for name, got in (("calendar", calendar.get(tag, [])), ("groupware", groupware.get(tag, []))):
                if got != want:
                    lost = ["%s x%d" % (text(o), want.count(o) - got.count(o)) for o in set(want)
                            if want.count(o) > got.count(o)]
                    extra = ["%s x%d" % (text(o), got.count(o) - want.count(o)) for o in set(got)
                             if got.count(o) > want.count(o)]
                    lines.append("%s %s: missing %s, extra %s" % (name, tag, sorted(lost), sorted(extra)))
        if lines:
            self.fail("%s:\n  %s" % (when, "\n  ".join(lines)))

    def fail(self, message):
        raise Mismatch("%s\nsteps:\n  %s" % (message, "\n  ".join(repr(s) for s in self.steps)))


# Edits that meet a known fault not mended yet, by name: the walk leaves them out where
# asked to, so that what it finds is new. Drop an entry once its fault is mended.
KNOWN_FAULTS = {
    "deleted-beyond-period": "an item the groupware holds past the period stays there when the calendar deletes it "
                             "(removals skip schedules outside the period)",
    "detached-beyond-period": "a repeat's occurrence the groupware moves past the period leaves only its exclusion: "
                              "the period's fetch never brings the schedule it became",
    "edited-beyond-period": "a calendar edit of an event that lies past the period, before and after the edit, "
                            "stays in the calendar (modifications skip schedules outside the period)",
}


def known_fault(walk, step):
    """The name of the known fault the edit meets, or None: a deletion of an item (or of its
    occurrences by an earlier end) that has an occurrence past the window, or a calendar edit of
    an event past the window that leaves it there."""
    if step[:2] == ("groupware", "detach") and step[4] > 85:
        return "detached-beyond-period"
    if step[:2] in (("calendar", "move_single"), ("calendar", "retitle")):
        end = walk.window[1]
        try:
            now = walk.calendar.start_of(step[2], series=False if step[1] == "move_single" else None)
        except LookupError:
            return None
        if now > end and (step[1] == "retitle" or sides.moment(step[3], step[4], step[5]) > end):
            return "edited-beyond-period"
    if step[1] not in ("delete", "end_series") or len(step) < 3:
        return None
    beyond = walk.shown_beyond(walk.calendar) + walk.shown_beyond(walk.groupware)
    return "deleted-beyond-period" if any(sides.tag_of(o[2]) == step[2] for o in beyond) else None


class RandomEdits:
    """Chooses steps for a seed; every choice comes from the seeded generator."""

    def __init__(self, walk, seed, kill_runs=False, avoid=()):
        self.walk = walk
        self.rng = random.Random(seed)
        self.next_tag = 1
        self.kill_runs = kill_runs
        # Names of KNOWN_FAULTS whose edits are not made.
        self.avoid = set(avoid)

    def new_tag(self):
        tag = "k%d" % self.next_tag
        self.next_tag += 1
        return tag

    def hour(self):
        # Daytime hours: a series' last start in UTC then falls on its Tokyo day.
        return self.rng.randint(9, 19), self.rng.choice((0, 30))

    def round(self):
        """The edits of one round, then its runs; each step is chosen after the one before
        has been made."""
        touched = {}
        yield from self.edit_steps(self.rng.randint(1, 3), touched)
        if self.kill_runs and self.rng.random() < 0.3:
            # Sometimes the next run is killed as well, and the one after it, the user editing between.
            for _ in range(3):
                yield ("run", KILLED, self.rng.randint(1, 10), self.rng.random() < 0.5)
                yield from self.edits_after_kill(touched)
                if self.rng.random() < 0.6:
                    break
        yield ("run",)

    def edits_after_kill(self, touched):
        """Edits the user makes between a killed run and the next: an item the round edited on one
        side is edited again on that side only (the killed run may have carried part of the first
        edit across), any other item on either side."""
        if self.rng.random() < 0.4:
            return
        yield from self.edit_steps(self.rng.randint(1, 2), touched)

    def edit_steps(self, count, touched):
        """Up to `count` edits, each on a side drawn at random; `touched` notes each item's side."""
        for _ in range(count):
            name = self.rng.choice(("calendar", "groupware"))
            step = self.edit(name, touched)
            if step is not None and known_fault(self.walk, step) in self.avoid:
                step = None
            if step is not None:
                touched[step[2]] = name
                yield step

    def occurrence_days(self, side, tag):
        """Days (offsets) of the series' own occurrences that show now inside the window:
        neither excluded nor moved."""
        today = sides.today()
        title, start = side.series_look(tag)

        def own(o):
            if start is None:  # a series of days
                return not isinstance(o[0], datetime.datetime) and o[2] == title
            return isinstance(o[0], datetime.datetime) and o[2] == title and o[0].time() == start
        days = {(sides.as_day(o[0]) - today).days for o in self.walk.expected.get(tag, []) if own(o)}
        return sorted(d for d in days if -20 <= d <= 80)

    # ---- zones and moves beyond the period: drawn beside the other edits ----
    ZONES = (("Europe/Berlin", True), ("America/New_York", True), ("Europe/Berlin", False),
             ("America/New_York", False), ("Tokyo Standard Time", False), ("W. Europe Standard Time", False))

    def zone_or_beyond_edit(self, name, free, series, singles):
        """A calendar event in another zone, an occurrence moved past the period or back, or a
        single schedule moved past the period or back; None when the draw says no."""
        rng = self.rng
        side = self.walk.side(name)
        series = [t for t in series if not side.all_day(t)]
        changes = sides.change_days(-10, 55)
        ops = ["zoned"] * (name == "calendar") + ["beyond"] * bool(series) + ["single_beyond"] * bool(singles)
        ops += ["dst"] * (name == "calendar" and bool(changes))
        ops += ["edge"] * (name == "calendar")
        end = self.walk.window[1]
        back = [t for t in series if name == "calendar" and side.moved_beyond(t, end)]
        ops += ["back"] * bool(back)
        if not ops:
            return None
        op = rng.choice(ops)
        if op == "dst":
            return self.dst_series(name, rng.choice(changes))
        if op == "edge":
            return self.edge_series(name)
        if op == "zoned":
            tzid, with_zone = rng.choice(self.ZONES)
            # Any hour but the hours a change of daylight saving skips or repeats.
            hh, mm = rng.choice([h for h in range(24) if h not in (1, 2, 3)]), rng.choice((0, 30))
            day = rng.randint(-15, 60)
            freq = rng.choice((None, "daily", "weekly", "weekly", "weekdays", "weekdays-daily", "monthly",
                               "monthly-nth"))
            if freq and freq.startswith("monthly") and sides.day_of(day).day > 28:
                freq = "weekly"
            if freq in sides.WEEKDAY_FREQS and sides.day_of(day).weekday() >= 5:
                day += 7 - sides.day_of(day).weekday()
            until = rng.choice((None, day + rng.randint(7, 70))) if freq else None
            return (name, "add_zoned", self.new_tag(), tzid, with_zone, freq, day, hh, mm, rng.choice((30, 60)),
                    until, rng.randint(0, 23), freq is None and rng.random() < 0.3)
        hh, mm = self.hour()
        if op == "beyond":
            tag = rng.choice(series)
            slot = rng.choice(self.occurrence_days(side, tag))
            edit = "override" if name == "calendar" else "detach"
            return (name, edit, tag, slot, slot + 95, hh, mm, "%s m%d" % (tag, rng.randint(1, 99)))
        if op == "back":
            tag = rng.choice(back)
            slot = rng.choice(side.moved_beyond(tag, end))
            return (name, "override", tag, slot, slot, hh, mm, "%s m%d" % (tag, rng.randint(1, 99)))
        tag = rng.choice(singles)
        return (name, "move_single", tag, rng.choice((rng.randint(92, 110), rng.randint(-15, 60))), hh, mm)

    def dst_series(self, name, change):
        """A zoned series at the hours its zone's change of daylight saving skips or repeats, whose
        occurrences run across the change day (it starts on an ordinary day before)."""
        rng = self.rng
        tzid, day = change
        freq = rng.choice(("daily", "weekly"))
        start = day - (rng.randint(1, 6) if freq == "daily" else 7 * rng.randint(1, 3))
        until = rng.choice((None, day + rng.randint(0, 20)))
        return (name, "add_zoned", self.new_tag(), tzid, rng.random() < 0.7, freq, start, rng.choice((1, 2)),
                rng.choice((0, 30)), rng.choice((30, 60, 90)), until, rng.randint(0, 23))

    # Zones ahead of and behind Tokyo, with and without summer time, and local hours there that
    # fall on another Tokyo day (none that a change of summer time skips or repeats).
    EDGE_ZONES = (("Pacific/Auckland", (0, 1)), ("New Zealand Standard Time", (0, 1)), ("Australia/Sydney", (0, 1)),
                  ("Pacific/Kiritimati", (0, 2, 4)), ("America/New_York", (19, 21, 23)),
                  ("Pacific/Honolulu", (15, 20, 23)))

    def edge_series(self, name):
        """A zoned series that starts before the period, at a local hour on another Tokyo day: its
        occurrences at the period's first day fall on the day before or after it in Tokyo."""
        rng = self.rng
        tzid, hours = rng.choice(self.EDGE_ZONES)
        freq = rng.choice(("daily", "weekly", "weekly", "weekdays"))
        day = rng.randint(-45, -32)
        until = rng.choice((None, rng.randint(-25, 70)))
        with_zone = tzid in ct.ZONE_BLOCKS and rng.random() < 0.6
        return (name, "add_zoned", self.new_tag(), tzid, with_zone, freq, day, rng.choice(hours), rng.choice((0, 30)),
                rng.choice((30, 60)), until, rng.randint(0, 23))

    def edit(self, name, touched):
        rng = self.rng
        items = self.walk.side(name).items()
        # In tag order: the calendar lists its events by UID, which no seed fixes.
        free = [t for t in sorted(items, key=lambda t: (len(t), t))
                if touched.get(t, name) == name and t in self.walk.expected]
        singles = [t for t in free if "single" in items[t]]
        side = self.walk.side(name)
        series = [t for t in free if "series" in items[t] and self.occurrence_days(side, t)]
        # A series of days has no times to move, and no occurrence is moved to a time of day.
        timed = [t for t in series if not side.all_day(t)]
        choices = ["add_single", "add_series"]
        choices += ["retitle", "delete"] * bool(free) + ["move_single"] * bool(singles)
        choices += ["exclude", "end_series"] * bool(series) + ["override", "move_series_time"] * bool(timed)
        choices += ["zone_or_beyond"] * 2
        op = rng.choice(choices)
        if op == "zone_or_beyond":
            # Only what a run has carried across is moved past the period: an item new this round
            # that starts out there is never fetched, so the other side is not to get it.
            return self.zone_or_beyond_edit(name, free, [t for t in series if t not in touched],
                                            [t for t in singles if t not in touched])
        day = rng.randint(-15, 60)
        hh, mm = self.hour()
        if op == "add_single":
            return (name, "add_single", self.new_tag(), day, hh, mm, rng.choice((30, 60, 90)))
        if op == "add_series":
            tag = self.new_tag()
            end = rng.choice((None, day + rng.randint(7, 70)))
            if name == "calendar":
                freq = rng.choice(("daily", "weekly", "weekly", "weekdays", "weekdays-daily", "monthly",
                                   "monthly-nth"))
                count = rng.randint(2, 12) if end is None and rng.random() < 0.3 else None
                if sides.day_of(day).day > 28 and freq.startswith("monthly"):
                    freq = "weekly"
                # Clients start a series on one of its own days: with a start the rule does not
                # give, which occurrences there are is left open (RFC 5545 3.8.5.3).
                if freq in sides.WEEKDAY_FREQS and sides.day_of(day).weekday() >= 5:
                    day += 7 - sides.day_of(day).weekday()
                return (name, "add_series", tag, freq, day, hh, mm, rng.choice((30, 60)), end, count)
            kind = rng.choice(("day", "week", "week", "weekday", "month", "lastweek",
                               "%s" % rng.choice(("1stweek", "2ndweek", "3rdweek", "4thweek"))))
            d = sides.day_of(day)
            if kind == "month" and d.day > 28:
                kind = "week"
            if kind[0].isdigit():
                kind = ("1stweek", "2ndweek", "3rdweek", "4thweek")[min(sides.nth_of(d), 4) - 1]
            if kind == "lastweek" and (d + datetime.timedelta(days=7)).month == d.month:
                kind = "week"
            if rng.random() < 0.2:
                # A repeat of whole days, as the groupware's screen makes it.
                return (name, "add_repeat", tag, kind, day, hh, mm, 60, end, True)
            return (name, "add_repeat", tag, kind, day, hh, mm, rng.choice((30, 60)), end)
        if op == "retitle":
            tag = rng.choice(free)
            return (name, "retitle", tag, "%s r%d" % (tag, rng.randint(1, 99)))
        if op == "delete":
            tag = rng.choice(free)
            if name == "groupware" and {"single", "series"} <= set(items[tag]):
                return (name, "delete", tag, rng.choice((True, False)))
            return (name, "delete", tag)
        if op == "move_single":
            return (name, "move_single", rng.choice(singles), day, hh, mm)
        tag = rng.choice(series if op in ("exclude", "end_series") else timed)
        days = self.occurrence_days(side, tag)
        if op == "exclude":
            return (name, "exclude", tag, rng.choice(days))
        if op == "override":
            slot = rng.choice(days)
            new_day = slot if rng.random() < 0.6 else slot + rng.choice((-1, 1))
            edit = "override" if name == "calendar" else "detach"
            return (name, edit, tag, slot, new_day, hh, mm, "%s m%d" % (tag, rng.randint(1, 99)))
        if op == "end_series":
            edit = "end_series" if name == "calendar" else "end_repeat"
            return (name, edit, tag, rng.choice(days))
        edit = "move_series_time" if name == "calendar" else "move_repeat_time"
        # The calendar's move writes Tokyo times: a series of another zone would start off its rule.
        if name == "calendar" and ("override" in items[tag] or side.zoned(tag)):
            return None
        return (name, edit, tag, hh, mm)
