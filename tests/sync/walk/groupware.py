"""The user's groupware schedules expanded into occurrences by the groupware's own rules:
repeat kinds day, weekday, week, 1st to 4th and last weekday of the month, and month day;
an exclusion takes out its whole day."""
import datetime

KINDS = ("day", "weekday", "week", "1stweek", "2ndweek", "3rdweek", "4thweek", "lastweek", "month")


def read_time(text):
    """A groupware date-time text as naive Tokyo wall time."""
    if text.endswith("Z"):
        return datetime.datetime.strptime(text[:19], "%Y-%m-%dT%H:%M:%S") + datetime.timedelta(hours=9)
    return datetime.datetime.strptime(text[:19], "%Y-%m-%dT%H:%M:%S")


def read_date(text):
    return datetime.datetime.strptime(text[:10], "%Y-%m-%d").date()


def takes_place(condition, day):
    kind = condition["type"]
    if kind == "day":
        return True
    if kind == "weekday":
        return day.weekday() < 5
    if kind == "month":
        return day.day == int(condition["day"])
    # The groupware counts weekdays from 0 for Sunday.
    if day.weekday() != (int(condition["week"]) - 1) % 7:
        return False
    if kind == "week":
        return True
    if kind == "lastweek":
        return (day + datetime.timedelta(days=7)).month != day.month
    return (day.day - 1) // 7 + 1 == int(kind[0])


def repeat_occurrences(schedule, last_day):
    info = schedule["repeat_info"]
    condition = info["condition"]
    excluded = {read_time(x["start"]).date() for x in info.get("exclusive_datetimes") or []}
    day = read_date(condition["start_date"])
    end = read_date(condition["end_date"]) if condition.get("end_date") else last_day
    found = []
    if not condition["start_time"]:
        # Without times: whole days.
        while day <= end:
            if day not in excluded and takes_place(condition, day):
                found.append((day, day + datetime.timedelta(days=1), schedule["detail"]))
            day += datetime.timedelta(days=1)
        return found
    start_time = datetime.datetime.strptime(condition["start_time"], "%H:%M:%S").time()
    end_time = datetime.datetime.strptime(condition["end_time"] or condition["start_time"], "%H:%M:%S").time()
    while day <= end:
        if day not in excluded and takes_place(condition, day):
            found.append((datetime.datetime.combine(day, start_time), datetime.datetime.combine(day, end_time),
                          schedule["detail"]))
        day += datetime.timedelta(days=1)
    return found


def schedule_occurrences(schedule, last_day):
    if schedule["event_type"] == "repeat":
        return repeat_occurrences(schedule, last_day)
    # A start-only schedule ends where it starts.
    found = [(read_time(d["start"]), read_time(d["end"] or d["start"]), schedule["detail"])
             for d in schedule["datetimes"]]
    found += [(read_date(d["start"]), read_date(d["end"]) + datetime.timedelta(days=1), schedule["detail"])
              for d in schedule["dates"]]
    return found


def occurrences(schedules, window_start, window_end):
    found = []
    for schedule in schedules:
        for o in schedule_occurrences(schedule, window_end.date() + datetime.timedelta(days=1)):
            moment = o[0] if isinstance(o[0], datetime.datetime) else datetime.datetime.combine(o[0], datetime.time())
            if window_start <= moment <= window_end:
                found.append(o)
    return found
