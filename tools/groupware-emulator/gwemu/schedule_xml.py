"""The schedule_event XML: read from requests into the stored model, written into answers.

The model is a plain dict (it is also what the store keeps as JSON and what the
dump shows); absent attributes are empty texts.
"""
import xml.etree.ElementTree as ET

from . import timeforms

EVENT_TYPES = ("normal", "banner", "repeat", "temporary")
REPEAT_TYPES = ("day", "weekday", "week", "1stweek", "2ndweek", "3rdweek", "4thweek",
                "lastweek", "month")
MEMBER_KINDS = ("user", "organization", "facility")
TEXT_FIELDS = ("public_type", "plan", "detail", "description", "timezone")
CUSTOMER_FIELDS = ("name", "zipcode", "address", "map", "route", "route_time", "route_fare", "phone")
CONDITION_FIELDS = ("type", "start_date", "end_date", "start_time", "end_time", "day", "week")


class SchemaError(ValueError):
    pass


def local(tag):
    return tag.rsplit("}", 1)[-1]


def children(element, name):
    return [c for c in element if local(c.tag) == name]


def child(element, name):
    found = children(element, name)
    return found[0] if found else None


def _dt(text, what, required=True):
    if not text:
        if required:
            raise SchemaError("%s is missing" % what)
        return ""
    try:
        return timeforms.normalise_datetime(text)
    except ValueError:
        raise SchemaError("%s is not a date-time: %s" % (what, text))


def _check(parse, text, what, required=False):
    if not text:
        if required:
            raise SchemaError("%s is missing" % what)
        return ""
    try:
        parse(text)
    except ValueError:
        raise SchemaError("%s is unreadable: %s" % (what, text))
    return text


def read_event(element):
    """A schedule_event element of a request to the model; SchemaError when it makes no schedule."""
    a = element.attrib
    event = {
        "event_type": a.get("event_type", ""),
        "allday": a.get("allday") == "true",
        "start_only": a.get("start_only") == "true",
    }
    for field in TEXT_FIELDS:
        event[field] = a.get(field, "")
    # What the groupware fills in when the client leaves them out.
    event["public_type"] = event["public_type"] or "public"
    event["timezone"] = event["timezone"] or "Asia/Tokyo"
    if event["event_type"] not in EVENT_TYPES:
        raise SchemaError("unknown event_type: %r" % event["event_type"])

    event["members"] = []
    block = child(element, "members")
    for member in (list(block) if block is not None else []):
        kinds = [c for c in member if local(c.tag) in MEMBER_KINDS]
        if not kinds or not kinds[0].get("id"):
            raise SchemaError("member without user, organization or facility id")
        event["members"].append({"type": local(kinds[0].tag), "id": kinds[0].get("id"),
                                 "order": kinds[0].get("order", "")})
    if not event["members"]:
        raise SchemaError("schedule without members")

    block = child(element, "customer")
    event["customer"] = ({f: block.get(f, "") for f in CUSTOMER_FIELDS}
                         if block is not None else None)

    event["repeat_info"] = None
    block = child(element, "repeat_info")
    if block is not None:
        cond = child(block, "condition")
        condition = None
        if cond is not None:
            condition = {f: cond.get(f, "") for f in CONDITION_FIELDS}
            if condition["type"] not in REPEAT_TYPES:
                raise SchemaError("unknown repeat type: %r" % condition["type"])
            _check(timeforms.parse_date, condition["start_date"], "condition start_date", True)
            _check(timeforms.parse_date, condition["end_date"], "condition end_date")
            _check(timeforms.parse_time, condition["start_time"], "condition start_time")
            _check(timeforms.parse_time, condition["end_time"], "condition end_time")
        exclusions = []
        holder = child(block, "exclusive_datetimes")
        for ex in (children(holder, "exclusive_datetime") if holder is not None else []):
            exclusions.append({"start": _dt(ex.get("start", ""), "exclusive_datetime start"),
                               "end": _dt(ex.get("end", ""), "exclusive_datetime end", False)})
        event["repeat_info"] = {"condition": condition, "exclusive_datetimes": exclusions}

    event["datetimes"], event["dates"] = [], []
    block = child(element, "when")
    if block is not None:
        for entry in children(block, "datetime"):
            event["datetimes"].append({"start": _dt(entry.get("start", ""), "datetime start"),
                                       "end": _dt(entry.get("end", ""), "datetime end", False),
                                       "facility_id": entry.get("facility_id", "")})
        for entry in children(block, "date"):
            event["dates"].append({
                "start": _check(timeforms.parse_date, entry.get("start", ""), "date start", True),
                "end": _check(timeforms.parse_date, entry.get("end", ""), "date end")})

    if event["event_type"] == "repeat":
        if not event["repeat_info"] or not event["repeat_info"]["condition"]:
            raise SchemaError("repeat schedule without repeat_info/condition")
    elif not event["datetimes"] and not event["dates"]:
        raise SchemaError("schedule without when/datetime or when/date")
    event["follows"] = []
    return event


def _attrs(pairs):
    return {k: v for k, v in pairs if v}


def write_event(event, style="local", tag="schedule_event"):
    """The model to a schedule_event element (or another tag, for modify-repeat answers)."""
    def when(text):
        return timeforms.restyle_datetime(text, style)

    attrs = _attrs([("id", event.get("id", "")), ("event_type", event["event_type"]),
                    ("version", event.get("version", ""))]
                   + [(f, event.get(f, "")) for f in TEXT_FIELDS])
    attrs["allday"] = "true" if event.get("allday") else "false"
    attrs["start_only"] = "true" if event.get("start_only") else "false"
    element = ET.Element(tag, attrs)

    if event.get("members"):
        block = ET.SubElement(element, "members")
        for member in event["members"]:
            holder = ET.SubElement(block, "member")
            ET.SubElement(holder, member["type"], _attrs([("id", member["id"]),
                                                          ("order", member.get("order", ""))]))
    if event.get("customer"):
        ET.SubElement(element, "customer",
                      _attrs([(f, event["customer"].get(f, "")) for f in CUSTOMER_FIELDS]))
    repeat = event.get("repeat_info")
    if repeat:
        block = ET.SubElement(element, "repeat_info")
        if repeat.get("condition"):
            ET.SubElement(block, "condition",
                          _attrs([(f, repeat["condition"].get(f, "")) for f in CONDITION_FIELDS]))
        if repeat.get("exclusive_datetimes"):
            holder = ET.SubElement(block, "exclusive_datetimes")
            for ex in repeat["exclusive_datetimes"]:
                ET.SubElement(holder, "exclusive_datetime",
                              _attrs([("start", when(ex["start"])), ("end", when(ex.get("end", "")))]))
    if event.get("datetimes") or event.get("dates"):
        block = ET.SubElement(element, "when")
        for entry in event.get("datetimes", []):
            ET.SubElement(block, "datetime", _attrs([
                ("start", when(entry["start"])), ("end", when(entry.get("end", ""))),
                ("facility_id", entry.get("facility_id", ""))]))
        for entry in event.get("dates", []):
            ET.SubElement(block, "date", _attrs([("start", entry["start"]),
                                                 ("end", entry.get("end", ""))]))
    if event.get("follows"):
        block = ET.SubElement(element, "follows")
        for follow in event["follows"]:
            holder = ET.SubElement(block, "follow", _attrs([
                ("id", follow["id"]), ("version", follow["version"]), ("text", follow["text"])]))
            creator = follow.get("creator", {})
            ET.SubElement(holder, "creator", _attrs([
                ("user_id", creator.get("user_id", "")), ("name", creator.get("name", "")),
                ("date", when(creator.get("date", "")))]))
    return element
