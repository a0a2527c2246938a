"""The groupware's actions on the store, as the signed-in user performs them."""
import copy
import datetime as dt
import xml.etree.ElementTree as ET

from . import timeforms
from .schedule_xml import SchemaError, children, child, read_event, write_event
from .soap import BAD_PARAMETER, NOT_ALLOWED, NOT_FOUND, UNKNOWN_ACTION, Fault

DAY_END = dt.time(23, 59, 59)


class Context:
    def __init__(self, store, user):
        self.store = store
        self.user = user          # users row of the signed-in user
        self.style = store.setting("datetime_style")

    @property
    def who(self):
        return self.user["login"]

    def write(self, event):
        return write_event(event, self.style)


def is_member(event, gw_id):
    return any(m["type"] == "user" and m["id"] == gw_id for m in event.get("members", []))


def span(event):
    """(first instant, last instant or None when open-ended) of a stored schedule."""
    repeat = event.get("repeat_info")
    if event["event_type"] == "repeat" and repeat and repeat.get("condition"):
        cond = repeat["condition"]
        start = dt.datetime.combine(timeforms.parse_date(cond["start_date"]),
                                    _time(cond["start_time"], dt.time()))
        if not cond["end_date"]:
            return start, None
        return start, dt.datetime.combine(timeforms.parse_date(cond["end_date"]),
                                          _time(cond["end_time"], DAY_END))
    starts, ends = [], []
    for entry in event.get("datetimes", []):
        starts.append(timeforms.parse_datetime(entry["start"]))
        ends.append(timeforms.parse_datetime(entry["end"] or entry["start"]))
    for entry in event.get("dates", []):
        starts.append(dt.datetime.combine(timeforms.parse_date(entry["start"]), dt.time()))
        ends.append(dt.datetime.combine(timeforms.parse_date(entry["end"] or entry["start"]), DAY_END))
    if not starts:
        return None, None
    return min(starts), (None if event.get("start_only") else max(ends))


def overlaps(event, period_start, period_end):
    start, end = span(event)
    if start is None:
        return False
    return start <= period_end and (end is None or end >= period_start)


def _time(text, default):
    return timeforms.parse_time(text) if text else default


def _read(element):
    try:
        return read_event(element)
    except SchemaError as error:
        raise Fault(BAD_PARAMETER, str(error))


def _ids(parameters):
    ids = [(e.text or "").strip() for e in children(parameters, "event_id")]
    if not ids:
        raise Fault(BAD_PARAMETER, "no event_id")
    return ids


def _own(ctx, sid):
    """A live schedule that the user takes part in, or the fault that says why not."""
    event = ctx.store.schedule(sid)
    if event is None:
        raise Fault(NOT_FOUND, "no schedule %s" % sid)
    if not is_member(event, ctx.user["gw_id"]):
        raise Fault(NOT_ALLOWED, "user %s is not a member of schedule %s" % (ctx.user["gw_id"], sid))
    return event


def _operations(parameters):
    ops = children(parameters, "operation")
    if not ops:
        raise Fault(BAD_PARAMETER, "no operation")
    for op in ops:
        if op.get("type") not in ("this", "after", "all"):
            raise Fault(BAD_PARAMETER, "operation type must be this, after or all: %r" % op.get("type"))
    return ops


def _occurrence_date(event, op):
    """The date of a this/after operation, checked against the repeat's range."""
    try:
        day = timeforms.parse_date(op.get("date", ""))
    except ValueError:
        raise Fault(BAD_PARAMETER, "operation date must be YYYY-MM-DD: %r" % op.get("date"))
    cond = event["repeat_info"]["condition"]
    if day < timeforms.parse_date(cond["start_date"]) or (
            cond["end_date"] and day > timeforms.parse_date(cond["end_date"])):
        raise Fault(BAD_PARAMETER, "date %s lies outside the repeat" % day)
    return day


def _repeat(ctx, sid):
    event = _own(ctx, sid)
    if event["event_type"] != "repeat":
        raise Fault(NOT_ALLOWED, "schedule %s is not a repeat" % sid)
    return event


def exclude_day(event, day):
    exclusions = event["repeat_info"].setdefault("exclusive_datetimes", [])
    start = dt.datetime.combine(day, dt.time())
    text = timeforms.format_datetime(start)
    if all(ex["start"] != text for ex in exclusions):
        exclusions.append({"start": text,
                           "end": timeforms.format_datetime(start + dt.timedelta(days=1))})


def end_before(event, day):
    """Ends the repeat the day before; False when no occurrence would be left."""
    cond = event["repeat_info"]["condition"]
    last = day - dt.timedelta(days=1)
    if last < timeforms.parse_date(cond["start_date"]):
        return False
    cond["end_date"] = timeforms.format_date(last)
    event["repeat_info"]["exclusive_datetimes"] = [
        ex for ex in event["repeat_info"].get("exclusive_datetimes", [])
        if timeforms.parse_datetime(ex["start"]).date() <= last]
    return True


def _without(event, gw_id):
    return [m for m in event["members"] if not (m["type"] == "user" and m["id"] == gw_id)]


# actions: each takes (ctx, parameters) and returns the children of "returns"

def get_users_by_id(ctx, parameters):
    out = []
    for element in children(parameters, "user_id"):
        row = ctx.store.user_by_id((element.text or "").strip())
        if row is not None:
            out.append(ET.Element("user", {"key": row["gw_id"], "version": "1",
                                           "name": row["display_name"], "login_name": row["login"]}))
    return out


def get_events(ctx, parameters):
    try:
        start = timeforms.parse_datetime(parameters.get("start", ""))
        end = timeforms.parse_datetime(parameters.get("end", ""))
    except ValueError as error:
        raise Fault(BAD_PARAMETER, str(error))
    return [ctx.write(e) for e in ctx.store.live_schedules()
            if is_member(e, ctx.user["gw_id"]) and overlaps(e, start, end)]


def get_events_by_id(ctx, parameters):
    out = []
    for sid in _ids(parameters):
        event = ctx.store.schedule(sid)
        if event is None:
            if ctx.store.setting("missing_ids") == "fault":
                raise Fault(NOT_FOUND, "no schedule %s" % sid)
            continue
        out.append(ctx.write(event))
    return out


def add_events(ctx, parameters):
    events = [_read(e) for e in children(parameters, "schedule_event")]
    if not events:
        raise Fault(BAD_PARAMETER, "no schedule_event")
    with ctx.store.write():
        return [ctx.write(ctx.store.insert_schedule(e, ctx.who)) for e in events]


def _replace(ctx, element, repeat):
    new = _read(element)
    old = _own(ctx, element.get("id", ""))
    if (old["event_type"] == "repeat") != repeat or (new["event_type"] == "repeat") != repeat:
        raise Fault(NOT_ALLOWED, "schedule %s: %s" % (
            old["id"], "use ScheduleModifyRepeatEvents for repeats" if not repeat
            else "only repeats are modified as repeats"))
    new["id"], new["follows"] = old["id"], old["follows"]
    return old, ctx.store.update_schedule(new, ctx.who)


def modify_events(ctx, parameters):
    elements = children(parameters, "schedule_event")
    if not elements:
        raise Fault(BAD_PARAMETER, "no schedule_event")
    with ctx.store.write():
        return [ctx.write(_replace(ctx, e, False)[1]) for e in elements]


def modify_repeat_events(ctx, parameters):
    out = []
    with ctx.store.write():
        for op in _operations(parameters):
            if op.get("type") != "all":
                raise Fault(BAD_PARAMETER, "repeats are modified with type all only")
            element = child(op, "schedule_event")
            if element is None:
                raise Fault(BAD_PARAMETER, "operation without schedule_event")
            old, new = _replace(ctx, element, True)
            result = ET.Element("result")
            result.append(write_event(old, ctx.style, "original"))
            result.append(write_event(new, ctx.style, "modified"))
            out.append(result)
    return out


def remove_events(ctx, parameters):
    with ctx.store.write():
        for sid in _ids(parameters):
            _own(ctx, sid)
            ctx.store.delete_schedule(sid, ctx.who)
    return []


def remove_from_repeat(ctx, parameters):
    out = []
    with ctx.store.write():
        for op in _operations(parameters):
            event = _repeat(ctx, op.get("event_id", ""))
            keep = False
            if op.get("type") == "this":
                exclude_day(event, _occurrence_date(event, op))
                keep = True
            elif op.get("type") == "after":
                keep = end_before(event, _occurrence_date(event, op))
            if keep:
                out.append(ctx.write(ctx.store.update_schedule(event, ctx.who)))
            else:
                ctx.store.delete_schedule(event["id"], ctx.who)
    return out


def leave_events(ctx, parameters):
    with ctx.store.write():
        out = []
        for sid in _ids(parameters):
            event = _own(ctx, sid)
            event["members"] = _without(event, ctx.user["gw_id"])
            out.append(ctx.write(ctx.store.update_schedule(event, ctx.who)))
    return out


def leave_from_repeat(ctx, parameters):
    """The user leaves the whole repeat, one day of it, or the days from a date on.

    For this/after the others keep their days: they move to a schedule of their own.
    """
    gw_id = ctx.user["gw_id"]
    out = []
    with ctx.store.write():
        for op in _operations(parameters):
            event = _repeat(ctx, op.get("event_id", ""))
            others = _without(event, gw_id)
            if op.get("type") == "all":
                event["members"] = others
                out.append(ctx.write(ctx.store.update_schedule(event, ctx.who)))
                continue
            day = _occurrence_date(event, op)
            split = copy.deepcopy(event)
            split["members"], split["follows"] = others, []
            if op.get("type") == "this":
                exclude_day(event, day)
                cond = event["repeat_info"]["condition"]
                split["event_type"], split["repeat_info"] = "normal", None
                if cond["start_time"]:
                    split["datetimes"] = [{
                        "start": "%sT%s" % (day, cond["start_time"]),
                        "end": "%sT%s" % (day, cond["end_time"]) if cond["end_time"] else "",
                        "facility_id": ""}]
                else:
                    split["dates"] = [{"start": str(day), "end": str(day)}]
                remains = True
            else:
                split["repeat_info"]["condition"]["start_date"] = str(day)
                split["repeat_info"]["exclusive_datetimes"] = [
                    ex for ex in event["repeat_info"].get("exclusive_datetimes", [])
                    if timeforms.parse_datetime(ex["start"]).date() >= day]
                remains = end_before(event, day)
            if remains:
                out.append(ctx.write(ctx.store.update_schedule(event, ctx.who)))
            else:
                ctx.store.delete_schedule(event["id"], ctx.who)
            if others:
                out.append(ctx.write(ctx.store.insert_schedule(split, ctx.who)))
    return out


def get_profiles(ctx, parameters):
    out = [ET.Element("personal_profile", {
        "start_time_in_dayview": "8", "end_time_in_dayview": "19", "show_sunday": "1",
        "show_end_time": "1", "plan_menu": "", "notify_mail": "0",
        "is_user_address_mail": "0", "notify_mail_address": ""})]
    if parameters.get("include_system_profile") == "true":
        out.append(ET.Element("system_profile", {
            "plan_menu": "打合せ\n会議\n来客\n外出\n出張\n休み",
            "event_reserve_unit": ctx.store.setting("event_reserve_unit"),
            "event_repeat_max_time": "365", "register_private_event": "1", "show_memo": "1",
            "show_private_event": "1", "show_group_event": "1", "show_holiday": "1"}))
    return out


def create_threads(ctx, parameters):
    out = []
    holders = children(parameters, "create_thread")
    if not holders or any(child(h, "thread") is None for h in holders):
        raise Fault(BAD_PARAMETER, "no create_thread/thread")
    with ctx.store.write():
        for holder in holders:
            element = child(holder, "thread")
            content = child(element, "content")
            thread = {
                "subject": element.get("subject", ""),
                "confirm": element.get("confirm", ""),
                "snapshot": element.get("snapshot", ""),
                "is_draft": element.get("is_draft", ""),
                "addressees": [dict(a.attrib) for a in children(element, "addressee")],
                "content": dict(content.attrib) if content is not None else None,
            }
            row = ctx.store.add_message(ctx.who, thread)
            answer = ET.Element("thread", {"id": str(row["id"]), "version": str(row["version"]),
                                           "subject": thread["subject"]})
            for addressee in thread["addressees"]:
                ET.SubElement(answer, "addressee", addressee)
            out.append(answer)
    return out


HANDLERS = {
    "BaseGetUsersById": get_users_by_id,
    "ScheduleGetEvents": get_events,
    "ScheduleGetEventsById": get_events_by_id,
    "ScheduleAddEvents": add_events,
    "ScheduleModifyEvents": modify_events,
    "ScheduleModifyRepeatEvents": modify_repeat_events,
    "ScheduleRemoveEvents": remove_events,
    "ScheduleRemoveEventsFromRepeatEvent": remove_from_repeat,
    "ScheduleLeaveEvents": leave_events,
    "ScheduleLeaveEventsFromRepeatEvent": leave_from_repeat,
    "ScheduleGetProfiles": get_profiles,
    "MessageCreateThreads": create_threads,
}


def perform(store, user, action, parameters):
    handler = HANDLERS.get(action)
    if handler is None:
        raise Fault(UNKNOWN_ACTION, action)
    return handler(Context(store, user), parameters)
