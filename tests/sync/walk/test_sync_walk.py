"""Randomized synchronisation walks and fixed step lists against the groupware emulator.

A fixed seed set runs in CI; VESK_SYNC_FUZZ_SECONDS=N walks fresh seeds for N seconds and
prints, for every failing seed, a shortened step list that still fails. Edits that meet a
known fault (walk.KNOWN_FAULTS) are left out unless VESK_SYNC_FUZZ_KNOWN names them
(comma-separated, or "all")."""
import datetime
import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calendar_text  # noqa: E402
import home  # noqa: E402
import sides  # noqa: E402
import walk  # noqa: E402

ROUNDS = 6
SEEDS = range(1, 9)

# Step lists that once lost or brought back occurrences.
FIXED = {
    "series_time_changed_in_the_groupware_keeps_the_moved_slot_excluded": [
        ("calendar", "add_series", "k1", "daily", 13, 16, 30, 60, 66, None, "local"),
        ("calendar", "override", "k1", 62, 62, 15, 30, "k1 moved"),
        ("run",),
        ("groupware", "move_repeat_time", "k1", 14, 30),
        ("run",),
    ],
    "moved_occurrence_deleted_in_the_groupware_stays_gone": [
        ("calendar", "add_series", "k1", "weekly", 2, 10, 0, 60, None, None),
        ("calendar", "override", "k1", 16, 16, 12, 0, None),
        ("run",),
        ("groupware", "delete", "k1", False),
        ("run",),
    ],
    "series_ended_before_the_period_ends_in_the_groupware": [
        ("groupware", "add_repeat", "k1", "week", -54, 10, 0, 60, None),
        ("run",),
        ("calendar", "end_series", "k1", -44),
        ("run",),
    ],
    "run_ended_early_while_a_divided_series_loses_an_exclusion_keeps_the_other_occurrences": [
        ("calendar", "add_series", "k1", "monthly", -9, 10, 0, 60, None, 3),
        ("run",),
        ("calendar", "exclude", "k1", 53),
        ("run", "killed", 5, False),
        ("run",),
    ],
    "a_divided_schedule_moved_onto_another_occurrence_shows_that_time_twice": [
        ("calendar", "add_series", "k1", "daily", 3, 10, 0, 60, None, 3),
        ("run",),
        ("groupware", "move_single", "k1", 4, 10, 0),
        ("run",),
        ("groupware", "move_single", "k1", 5, 10, 0),
        ("run",),
    ],
    "repeat_ended_before_a_moved_occurrence_settles_in_one_run": [
        ("calendar", "add_series", "k1", "weekly", 0, 16, 30, 30, None, None),
        ("calendar", "override", "k1", 42, 42, 9, 0, None),
        ("run",),
        ("groupware", "end_repeat", "k1", 21),
        ("run",),
    ],
    "an_event_sent_by_a_run_killed_before_the_answer_is_not_doubled": [
        ("calendar", "add_single", "k1", 5, 13, 0, 60),
        ("run", walk.KILLED, 5, True),
        ("run",),
    ],
    "a_series_sent_by_a_run_killed_before_the_answer_is_not_doubled": [
        ("calendar", "add_series", "k1", "weekly", 4, 9, 0, 30, 40, None),
        ("run", walk.KILLED, 5, True),
        ("run",),
    ],
    "a_repeat_retitled_in_the_groupware_as_its_moved_occurrence_is_deleted_keeps_the_title": [
        ("groupware", "add_repeat", "k4", "week", 29, 12, 30, 30, None),
        ("run",),
        ("calendar", "override", "k4", 64, 64, 17, 0, "k4 m55"),
        ("run",),
        ("groupware", "retitle", "k4", "k4 r94"),
        ("groupware", "delete", "k4", False),
        ("run",),
    ],
    "a_groupware_exclusion_survives_a_run_killed_before_storing_the_calendar": [
        ("groupware", "add_repeat", "k1", "week", 3, 10, 0, 60, None),
        ("run",),
        ("groupware", "exclude", "k1", 10),
        ("calendar", "add_single", "k2", 5, 13, 0, 60),
        ("run", walk.KILLED, 3, False),
        ("run",),
    ],
    # Calendar series of other zones, on the days they fall on in Tokyo.
    "a_weekly_evening_series_in_berlin_lands_on_its_tokyo_day": [
        ("calendar", "add_zoned", "k1", "Europe/Berlin", True, "weekly", 3, 20, 0, 60, None, 0),
        ("run",),
    ],
    "a_weekday_evening_series_by_tzid_alone_becomes_tuesday_to_saturday_in_tokyo": [
        ("calendar", "add_zoned", "k1", "Europe/Berlin", False, "weekdays", 3, 20, 0, 60, 20, 21),
        ("run",),
        ("calendar", "exclude", "k1", 10),
        ("run",),
    ],
    "a_weekly_series_by_its_windows_zone_name_keeps_its_tokyo_day": [
        ("calendar", "add_zoned", "k1", "W. Europe Standard Time", False, "weekly", 4, 19, 30, 30, 40, 5),
        ("run",),
    ],
    "a_new_york_evening_series_with_utc_until_ends_on_its_tokyo_day": [
        ("calendar", "add_zoned", "k1", "America/New_York", True, "weekly", 2, 22, 0, 60, 40, 23),
        ("run",),
        ("calendar", "retitle", "k1", "k1 r5"),
        ("run",),
    ],
    "zoned_single_and_all_day_events_keep_their_tokyo_days": [
        ("calendar", "add_zoned", "k1", "Europe/Berlin", False, None, 3, 20, 0, 60, None, 0, True),
        ("calendar", "add_zoned", "k2", "America/New_York", True, None, 4, 21, 0, 60, None, 0, False),
        ("run",),
        ("groupware", "retitle", "k1", "k1 r3"),
        ("run",),
    ],
    # 19:00 in Berlin is 03:00 the next day in Tokyo: the groupware excludes the moved occurrence's
    # Tokyo day, its RECURRENCE-ID names the Berlin day.
    "a_berlin_evening_series_keeps_its_moved_occurrence_when_the_groupware_excludes_another_day": [
        ("calendar", "add_zoned", "k1", "Europe/Berlin", True, "weekly", 3, 19, 0, 60, 40, 0),
        ("calendar", "override", "k1", 18, 18, 15, 0, "k1 moved"),
        ("run",),
        ("groupware", "exclude", "k1", 25),
        ("run",),
    ],
    # An occurrence moved past the period and back.
    "an_occurrence_moved_beyond_the_period_reaches_the_groupware_and_comes_back": [
        ("calendar", "add_series", "k1", "daily", 2, 10, 0, 60, None, None),
        ("run",),
        ("calendar", "override", "k1", 5, 100, 10, 0, "k1 m1"),
        ("run",),
        ("calendar", "override", "k1", 5, 6, 15, 0, "k1 m2"),
        ("run",),
    ],
}

# Runs killed at a request with edits before the next run.
FIXED.update({
    "a_series_whose_first_day_is_excluded_sent_by_a_killed_run_is_not_doubled": [
        ("calendar", "add_series", "k1", "weekly", 4, 9, 0, 30, None, None),
        ("calendar", "exclude", "k1", 4),
        ("calendar", "add_series", "k2", "weekly", 6, 11, 0, 30, None, None),
        ("run", walk.KILLED, 5, True),
        ("run",),
    ],
    # Eight schedules first: the series' schedules get ids on both sides of 10, which sort apart as text.
    "a_divided_series_killed_during_its_update_keeps_each_occurrence_once":
        [("groupware", "add_single", "k%d" % i, i, 9, 0, 60) for i in range(1, 9)] + [
        ("run",),
        ("calendar", "add_series", "k9", "daily", 10, 10, 0, 60, None, 4),
        ("calendar", "exclude", "k9", 12),
        ("run",),
        ("calendar", "retitle", "k9", "k9 r1"),
        ("run", walk.KILLED, 4, True),
        ("run",),
    ],
    "an_event_sent_by_a_killed_run_and_retitled_before_the_next_run_is_not_doubled": [
        ("calendar", "add_single", "k1", 5, 13, 0, 60),
        ("run", walk.KILLED, 5, True),
        ("calendar", "retitle", "k1", "k1 r2"),
        ("run",),
    ],
    # The second killed run changes what the first one added, before either could link it.
    "an_event_edited_between_two_killed_runs_stands_once_on_each_side": [
        ("calendar", "add_single", "k1", 5, 13, 0, 60),
        ("run", walk.KILLED, 4, True),
        ("calendar", "retitle", "k1", "k1 r1"),
        ("run", walk.KILLED, 4, True),
        ("calendar", "retitle", "k1", "k1 r2"),
        ("run",),
    ],
    # The groupware stamps each write at least a second after the one before: the writes of the
    # killed run carry stamps ahead of the clock, later than the user's next edit.
    "a_calendar_edit_after_a_killed_run_changed_the_schedule_is_kept":
        [("calendar", "add_single", "k%d" % i, i, 13, 0, 60) for i in range(1, 6)] + [("run",)] +
        [("calendar", "retitle", "k%d" % i, "k%d r1" % i) for i in range(1, 6)] +
        [("run", walk.KILLED, 8, True)] +
        [("calendar", "retitle", "k%d" % i, "k%d r2" % i) for i in range(1, 6)] + [("run",)],
})

# Changes, deletions and additions on both sides at once, carried by a run that is killed.
FIXED.update({
    "changes_deletions_and_additions_on_both_sides_settle_after_a_killed_run": [
        ("groupware", "add_single", "k1", 2, 9, 0, 60),
        ("groupware", "add_single", "k2", 3, 9, 0, 60),
        ("calendar", "add_single", "k3", 2, 13, 0, 60),
        ("calendar", "add_single", "k4", 3, 13, 0, 60),
        ("calendar", "add_single", "k5", 4, 13, 0, 60),
        ("run",),
        ("groupware", "delete", "k1"),
        ("groupware", "retitle", "k2", "k2 r1"),
        ("groupware", "add_single", "k6", 5, 9, 0, 60),
        ("calendar", "delete", "k4"),
        ("calendar", "retitle", "k5", "k5 r1"),
        ("calendar", "add_single", "k7", 6, 13, 0, 60),
        ("run", walk.KILLED, 5, True),
        ("run",),
    ],
})

# An event past the period moved again past it: the groupware's own move of such an event
# does reach the calendar.
FIXED.update({
    "an_event_moved_again_past_the_period_in_the_calendar_moves_in_the_groupware": [
        ("groupware", "add_single", "k1", 8, 9, 0, 60),
        ("run",),
        ("calendar", "move_single", "k1", 97, 14, 30),
        ("run",),
        ("calendar", "move_single", "k1", 93, 12, 30),
        ("run",),
    ],
})

# Zoned series at the hours a change of daylight saving skips or repeats, with a "today" that puts
# the change in the period; and a groupware all-day repeat with an end, edited in the calendar.
FIXED.update({
    "a_new_york_series_at_half_past_two_keeps_its_hour_across_the_spring_gap": [
        ("calendar", "add_zoned", "k1", "America/New_York", True, "daily", 10, 2, 30, 60, None, 0),
        ("run",),
    ],
    "a_berlin_series_at_half_past_two_keeps_its_hour_across_the_autumn_fold": [
        ("calendar", "add_zoned", "k1", "Europe/Berlin", True, "weekly", 9, 2, 30, 60, 30, 0),
        ("run",),
        ("calendar", "retitle", "k1", "k1 r1"),
        ("run",),
    ],
    "a_berlin_series_in_the_hour_the_spring_change_skips_excluded_on_that_day_leaves_it_out_of_the_groupware": [
        ("calendar", "add_zoned", "k4", "Europe/Berlin", True, "daily", 24, 2, 0, 60, 33, 15),
        ("calendar", "exclude", "k4", 27),
        ("run",),
    ],
    "a_new_york_occurrence_in_the_hour_the_spring_change_skips_moved_in_the_calendar_leaves_its_slot": [
        ("calendar", "add_zoned", "k1", "America/New_York", True, "weekly", 16, 2, 30, 60, 25, 3),
        ("run",),
        ("calendar", "override", "k1", 23, 22, 18, 30, "k1 m60"),
        ("run",),
    ],
    "a_groupware_all_day_repeat_with_an_end_keeps_its_last_day_after_a_calendar_edit": [
        ("groupware", "add_repeat", "k1", "day", 3, 9, 0, 60, 10, True),
        ("run",),
        ("calendar", "retitle", "k1", "k1 r1"),
        ("run",),
    ],
    # Started before the period, at hours that fall on the Tokyo day before (Auckland, Sydney) or
    # after (New York, Honolulu): each arrives whole, and so do their changes.
    "series_before_the_period_at_hours_on_other_tokyo_days_arrive_with_their_changes": [
        ("calendar", "add_zoned", "k1", "Pacific/Auckland", True, "daily", -43, 1, 30, 30, None, 0),
        ("calendar", "add_zoned", "k2", "Australia/Sydney", False, "weekly", -40, 0, 30, 60, 30, 12),
        ("calendar", "add_zoned", "k3", "America/New_York", True, "daily", -38, 21, 0, 60, None, 0),
        ("calendar", "add_zoned", "k4", "Pacific/Honolulu", False, "weekly", -36, 20, 0, 60, None, 0),
        ("run",),
        ("calendar", "exclude", "k1", 3),
        ("calendar", "end_series", "k3", 20),
        ("groupware", "retitle", "k4", "k4 r1"),
        ("run",),
    ],
})

# The day a fixed case takes for today, when not the machine's: its change of daylight saving then
# lies in the period (New York's spring change on 2027-03-14, Berlin's on 2027-03-28 and 2027-10-31),
# or none does.
FIXED_TODAY = {
    # Auckland and Sydney in summer time, New York in winter time, at the period's first day.
    "series_before_the_period_at_hours_on_other_tokyo_days_arrive_with_their_changes": datetime.date(2027, 1, 15),
    # Berlin keeps its offset all through the series: it stays one groupware repeat.
    "a_berlin_evening_series_keeps_its_moved_occurrence_when_the_groupware_excludes_another_day":
        datetime.date(2027, 1, 11),
    "a_new_york_series_at_half_past_two_keeps_its_hour_across_the_spring_gap": datetime.date(2027, 3, 1),
    "a_berlin_series_at_half_past_two_keeps_its_hour_across_the_autumn_fold": datetime.date(2027, 10, 15),
    "a_berlin_series_in_the_hour_the_spring_change_skips_excluded_on_that_day_leaves_it_out_of_the_groupware":
        datetime.date(2027, 3, 1),
    "a_new_york_occurrence_in_the_hour_the_spring_change_skips_moved_in_the_calendar_leaves_its_slot":
        datetime.date(2027, 2, 19),
}

# Cases that fail for a known fault not mended yet; re-enable them once it is.
KNOWN = {"an_event_moved_again_past_the_period_in_the_calendar_moves_in_the_groupware":
         walk.KNOWN_FAULTS["edited-beyond-period"]}

# Cases whose run ended early is ended at each of its first requests in turn, the request's change
# made or not: the run that follows must settle whatever the point.
EVERY_KILL_POINT = ("a_series_sent_by_a_run_killed_before_the_answer_is_not_doubled",
                    "run_ended_early_while_a_divided_series_loses_an_exclusion_keeps_the_other_occurrences",
                    "a_series_whose_first_day_is_excluded_sent_by_a_killed_run_is_not_doubled",
                    "a_divided_series_killed_during_its_update_keeps_each_occurrence_once",
                    "an_event_sent_by_a_killed_run_and_retitled_before_the_next_run_is_not_doubled",
                    "an_event_edited_between_two_killed_runs_stands_once_on_each_side",
                    "changes_deletions_and_additions_on_both_sides_settle_after_a_killed_run")
KILL_POINTS = range(1, 9)


def seed_today(seed):
    """The day a seed's walk takes for today: the machine's, or (with libfaketime) a day up to eight
    weeks before or ten days after a change of daylight saving in New York or Berlin, so that the
    period holds the change."""
    rng = random.Random("today %d" % seed)
    if home.FAKETIME is None or rng.random() < 0.4:
        return None
    real = datetime.datetime.now(calendar_text.TOKYO).date()
    tzid, change = rng.choice(sides.change_dates(real, real + datetime.timedelta(days=366)))
    return change - datetime.timedelta(days=rng.randint(-10, 55))


def replay(steps, today=None, shortened=False):
    """Runs the steps in a fresh home; returns the failure text or None. A step whose item is
    gone fails the replay, unless the list was shortened and lost the step that made it."""
    h = home.Home(today)
    try:
        w = walk.Walk(h)
        for step in steps:
            w.do(step)
        return None
    except walk.Mismatch as failure:
        return str(failure)
    except LookupError as missing:
        return None if shortened else "a step's item is not there: %r" % (missing,)
    finally:
        h.close()


def killed_run_code(steps, n):
    """The exit code of the steps' killed run when it is killed at its n-th request, its change not made."""
    h = home.Home()
    try:
        w = walk.Walk(h)
        for step in steps:
            if step[:2] == ("run", walk.KILLED):
                return w.run_killed(n, False)
            w.do(step)
        raise AssertionError("the steps hold no killed run")
    finally:
        h.close()


def walk_seed(seed, rounds=ROUNDS, kill_runs=True, avoid=tuple(walk.KNOWN_FAULTS)):
    """Walks one seed; returns (failure text or None, steps made)."""
    h = home.Home(seed_today(seed))
    w = walk.Walk(h)
    edits = walk.RandomEdits(w, seed, kill_runs, avoid)
    try:
        for _ in range(rounds):
            for step in edits.round():
                w.do(step)
        return None, w.steps
    except walk.Mismatch as failure:
        return str(failure), w.steps
    finally:
        h.close()


def shorten(steps, today=None):
    """Drops edits (and then runs) one at a time while the list still fails."""
    steps = list(steps)
    if steps[-1] != ("run",):
        steps.append(("run",))
    for kind in ("edit", "run"):
        i = 0
        while i < len(steps) - 1:
            if (steps[i][0] == "run") == (kind == "run"):
                shorter = steps[:i] + steps[i + 1:]
                if replay(shorter, today, shortened=True) is not None:
                    steps = shorter
                    continue
            i += 1
    return steps


class FixedSteps(unittest.TestCase):
    def test_a_series_retitled_in_the_calendar_as_its_moved_occurrence_is_deleted_in_the_groupware_keeps_the_title(self):
        # The walk takes the side edited last for the truth; here each side holds half of it.
        h = home.Home()
        w = walk.Walk(h)
        try:
            for step in [("groupware", "add_repeat", "k4", "week", 29, 12, 30, 30, None),
                         ("run",),
                         ("calendar", "override", "k4", 64, 64, 17, 0, "k4 m55"),
                         ("run",),
                         ("calendar", "retitle", "k4", "k4 c94"),
                         ("groupware", "delete", "k4", False)]:
                w.do(step)
            w.expected["k4"] = [o for o in w.shown(w.calendar)["k4"] if o[2] == "k4 c94"]
            w.do(("run",))
        except walk.Mismatch as failure:
            self.fail(str(failure))
        finally:
            h.close()


def _fixed(name, steps):
    def test(self):
        failure = replay(steps, FIXED_TODAY.get(name))
        if failure is not None:
            self.fail(failure)
    if name in KNOWN:
        test = unittest.skip(KNOWN[name])(test)
    elif name in FIXED_TODAY and home.FAKETIME is None:
        test = unittest.skip("another today needs libfaketime (the faketime package)")(test)
    return test


for _name, _steps in FIXED.items():
    setattr(FixedSteps, "test_" + _name, _fixed(_name, _steps))


def _killed_at(steps, n, made):
    # Each kill point is a test of its own, so CTest runs the points side by side.
    def test(self):
        failure = replay([s if s[:2] != ("run", walk.KILLED) else ("run", walk.KILLED, n, made) for s in steps])
        if failure is not None:
            self.fail(failure)
    return test


def _no_request_past_the_points(steps):
    def test(self):
        # One past the last point finds the run ended normally: the points reach every request.
        self.assertEqual(killed_run_code(steps, KILL_POINTS[-1] + 1), 0, "the run makes more requests than tried")
    return test


for _name in EVERY_KILL_POINT:
    for _n in KILL_POINTS:
        setattr(FixedSteps, "test_%s_killed_at_request_%d" % (_name, _n), _killed_at(FIXED[_name], _n, False))
        setattr(FixedSteps, "test_%s_killed_at_request_%d_made" % (_name, _n), _killed_at(FIXED[_name], _n, True))
    setattr(FixedSteps, "test_" + _name + "_makes_no_request_past_the_kill_points",
            _no_request_past_the_points(FIXED[_name]))


class SeededWalks(unittest.TestCase):
    pass


def _seeded(seed):
    # Each seed is a test of its own, so CTest walks the seeds side by side.
    def test(self):
        failure, _ = walk_seed(seed)
        if failure is not None:
            self.fail("seed %d: %s" % (seed, failure))
    return test


for _seed in SEEDS:
    setattr(SeededWalks, "test_seed_%d" % _seed, _seeded(_seed))


class LongWalks(unittest.TestCase):
    @unittest.skipUnless(os.environ.get("VESK_SYNC_FUZZ_SECONDS"), "set VESK_SYNC_FUZZ_SECONDS to walk longer")
    def test_fresh_seeds_for_a_while(self):
        deadline = time.time() + float(os.environ["VESK_SYNC_FUZZ_SECONDS"])
        start = int(os.environ.get("VESK_SYNC_FUZZ_FIRST_SEED", random.randrange(10 ** 6, 10 ** 9)))
        made_known = os.environ.get("VESK_SYNC_FUZZ_KNOWN", "").split(",")
        failures, seed = [], start
        while time.time() < deadline:
            avoid = tuple(name for name in walk.KNOWN_FAULTS if name not in made_known and "all" not in made_known)
            failure, steps = walk_seed(seed, rounds=ROUNDS * 2, avoid=avoid)
            if failure is not None:
                today = seed_today(seed)
                short = shorten(steps, today)
                report = "seed %d (today %s): %s\nshortest failing steps:\n  %s\n%s" % (
                    seed, today or "the machine's", failure.split("\nsteps:")[0],
                    "\n  ".join(repr(s) for s in short), replay(short, today))
                print(report, flush=True)
                failures.append(report)
            seed += 1
        print("walked seeds %d to %d" % (start, seed - 1), flush=True)
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()
