"""The user's calendar as iCalendar text: read and edited the way calendar clients do, and
expanded into occurrences with python3-dateutil, independently of the program's own model."""
import datetime
import uuid
import zoneinfo

from dateutil import rrule

TOKYO = zoneinfo.ZoneInfo("Asia/Tokyo")
UTC = datetime.timezone.utc

HEADER = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//walk test client//EN", "CALSCALE:GREGORIAN"]
TOKYO_ZONE = ["BEGIN:VTIMEZONE", "TZID:Asia/Tokyo", "BEGIN:STANDARD", "DTSTART:19700101T000000",
              "TZOFFSETFROM:+0900", "TZOFFSETTO:+0900", "TZNAME:JST", "END:STANDARD", "END:VTIMEZONE"]


def unfold(text):
    lines = []
    for raw in text.replace("\r\n", "\n").split("\n"):
        if raw.startswith((" ", "\t")) and lines:
            lines[-1] += raw[1:]
        elif raw:
            lines.append(raw)
    return lines


def split_line(line):
    """(NAME, {PARAM: value}, value); the value begins at the first colon outside quotes."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == ":" and not quoted:
            head, value = line[:i], line[i + 1:]
            break
    else:
        head, value = line, ""
    parts = head.split(";")
    params = {}
    for p in parts[1:]:
        k, _, v = p.partition("=")
        params[k.upper()] = v.strip('"')
    return parts[0].upper(), params, value


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "N": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def escape(text):
    return text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n")


def read_time(value, params):
    """A DTSTART-like value as naive Tokyo wall time; date-only values give a date."""
    if params.get("VALUE") == "DATE" or len(value) == 8:
        return datetime.datetime.strptime(value[:8], "%Y%m%d").date()
    moment = datetime.datetime.strptime(value[:15], "%Y%m%dT%H%M%S")
    if value.endswith("Z"):
        return moment.replace(tzinfo=UTC).astimezone(TOKYO).replace(tzinfo=None)
    if "TZID" in params:
        return moment.replace(tzinfo=zone_info(params["TZID"])).astimezone(TOKYO).replace(tzinfo=None)
    return moment


# ---- calendar events in other zones ----

# Windows zone names as some clients write them in TZID.
WINDOWS_ZONES = {"Tokyo Standard Time": "Asia/Tokyo", "W. Europe Standard Time": "Europe/Berlin",
                 "Eastern Standard Time": "America/New_York", "New Zealand Standard Time": "Pacific/Auckland",
                 "AUS Eastern Standard Time": "Australia/Sydney"}

ZONE_BLOCKS = {
    "Europe/Berlin": ["BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:DAYLIGHT", "TZOFFSETFROM:+0100",
                      "TZOFFSETTO:+0200", "TZNAME:CEST", "DTSTART:19700329T020000",
                      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT", "BEGIN:STANDARD",
                      "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "DTSTART:19701025T030000",
                      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "END:STANDARD", "END:VTIMEZONE"],
    "America/New_York": ["BEGIN:VTIMEZONE", "TZID:America/New_York", "BEGIN:DAYLIGHT", "TZOFFSETFROM:-0500",
                         "TZOFFSETTO:-0400", "TZNAME:EDT", "DTSTART:20070311T020000",
                         "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "END:DAYLIGHT", "BEGIN:STANDARD",
                         "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500", "TZNAME:EST", "DTSTART:20071104T020000",
                         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "END:STANDARD", "END:VTIMEZONE"],
    # Ahead of Tokyo, with summer time in the southern summer.
    "Pacific/Auckland": ["BEGIN:VTIMEZONE", "TZID:Pacific/Auckland", "BEGIN:DAYLIGHT", "TZOFFSETFROM:+1200",
                         "TZOFFSETTO:+1300", "TZNAME:NZDT", "DTSTART:20070930T020000",
                         "RRULE:FREQ=YEARLY;BYMONTH=9;BYDAY=-1SU", "END:DAYLIGHT", "BEGIN:STANDARD",
                         "TZOFFSETFROM:+1300", "TZOFFSETTO:+1200", "TZNAME:NZST", "DTSTART:20080406T030000",
                         "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU", "END:STANDARD", "END:VTIMEZONE"],
    "Australia/Sydney": ["BEGIN:VTIMEZONE", "TZID:Australia/Sydney", "BEGIN:DAYLIGHT", "TZOFFSETFROM:+1000",
                         "TZOFFSETTO:+1100", "TZNAME:AEDT", "DTSTART:20081005T020000",
                         "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU", "END:DAYLIGHT", "BEGIN:STANDARD",
                         "TZOFFSETFROM:+1100", "TZOFFSETTO:+1000", "TZNAME:AEST", "DTSTART:20080406T030000",
                         "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU", "END:STANDARD", "END:VTIMEZONE"],
}


def zone_info(tzid):
    return zoneinfo.ZoneInfo(WINDOWS_ZONES.get(tzid, tzid))


def rule_zone(event):
    """The zone whose wall clock the event's rule runs on when it is not Tokyo's: its own, or UTC
    for a DTSTART in UTC."""
    found = event.get("DTSTART")
    if found and found[1].endswith("Z"):
        return "UTC", UTC
    return own_zone(event)


def own_zone(event):
    """The zone of the event's DTSTART when it is not Tokyo's (tzid, ZoneInfo), else None."""
    found = event.get("DTSTART")
    tzid = found[0].get("TZID") if found else None
    if not tzid or WINDOWS_ZONES.get(tzid, tzid) == "Asia/Tokyo" or len(found[1]) < 15:
        return None
    return tzid, zone_info(tzid)


def zone_text(tokyo_moment, zone):
    """A naive Tokyo wall time as the wall time of the zone."""
    return tokyo_moment.replace(tzinfo=TOKYO).astimezone(zone).strftime("%Y%m%dT%H%M%S")


def time_line(name, tokyo_moment, event):
    """A date-time property for the event's own zone (Tokyo when it has none of its own); a date
    one for a date."""
    if not isinstance(tokyo_moment, datetime.datetime):
        return "%s;VALUE=DATE:%s" % (name, tokyo_moment.strftime("%Y%m%d"))
    zone = own_zone(event)
    if zone is None:
        return "%s;TZID=Asia/Tokyo:%s" % (name, tokyo_text(tokyo_moment))
    return "%s;TZID=%s:%s" % (name, zone[0], zone_text(tokyo_moment, zone[1]))


def rule_text_in_zone(rule, zone):
    """The rule with its UNTIL as wall time of the zone, for a naive DTSTART of that zone."""
    parts = []
    for part in rule.split(";"):
        key, _, v = part.partition("=")
        if key.upper() == "UNTIL":
            if len(v) == 8:
                v = v + "T235959"
            elif v.endswith("Z"):
                v = datetime.datetime.strptime(v[:15], "%Y%m%dT%H%M%S").replace(tzinfo=UTC).astimezone(
                    zone).strftime("%Y%m%dT%H%M%S")
        parts.append(key + "=" + v)
    return ";".join(parts)


def zoned_rules(master, zone):
    """The series' rule run on the wall clock of its own zone, and the way from one of its
    occurrences to Tokyo wall time."""
    params, value = master.get("DTSTART")
    local = datetime.datetime.strptime(value[:15], "%Y%m%dT%H%M%S")
    rules = rrule.rrulestr(rule_text_in_zone(master.rrule(), zone), dtstart=local, forceset=True)
    return rules, lambda slot: slot.replace(tzinfo=zone).astimezone(TOKYO).replace(tzinfo=None)


def tokyo_text(moment):
    return moment.strftime("%Y%m%dT%H%M%S")


def utc_text(moment):
    return moment.replace(tzinfo=TOKYO).astimezone(UTC).strftime("%Y%m%dT%H%M%SZ")


# The walk's clock: the machine's, or moved by whole days for a walk that sets its own "today"
# (the programs it runs are moved the same way, see home.Home).
_clock_offset = datetime.timedelta(0)


def set_clock_offset(days):
    """Moves the walk's clock; a new walk's stamps start afresh."""
    global _clock_offset, _edits_from, _last_stamp
    _clock_offset = datetime.timedelta(days=days)
    _edits_from = _last_stamp = None


def now():
    """The current moment of the walk's clock, in UTC."""
    return datetime.datetime.now(UTC) + _clock_offset


# Stamps keep whole seconds: an edit stamped in the second of the program's own stamp would look
# unchanged. A user's edit comes after the run, so edits are stamped from the next second on, and
# after every stamp the run saw (an edit before a run that took less than a second may have been
# stamped ahead of the clock already).
_edits_from = None
_last_stamp = None


def edits_after(moment):
    """Later edits are stamped after this moment (a UTC datetime), at the next whole second."""
    global _edits_from
    moment = moment.replace(microsecond=0)
    if _last_stamp is not None and _last_stamp > moment:
        moment = _last_stamp
    _edits_from = moment + datetime.timedelta(seconds=1)


def stamp():
    global _last_stamp
    moment = now().replace(microsecond=0)
    if _edits_from is not None and moment < _edits_from:
        moment = _edits_from
    _last_stamp = moment
    return moment.strftime("%Y%m%dT%H%M%SZ")


class Event:
    """One VEVENT as its content lines."""

    def __init__(self, lines):
        self.lines = lines

    def get(self, name):
        for line in self.lines:
            n, params, value = split_line(line)
            if n == name:
                return params, value
        return None

    def all(self, name):
        return [split_line(line)[1:] for line in self.lines if split_line(line)[0] == name]

    def value(self, name, default=""):
        found = self.get(name)
        return found[1] if found else default

    def set(self, name, line):
        """Replaces every NAME line by `line` (None removes them)."""
        kept = [x for x in self.lines if split_line(x)[0] != name]
        if line is not None:
            kept.insert(len(kept) - 1 if kept and kept[-1] == "END:VEVENT" else len(kept), line)
        self.lines = kept

    def add(self, line):
        self.lines.insert(len(self.lines) - 1, line)

    @property
    def uid(self):
        return self.value("UID")

    @property
    def summary(self):
        return unescape(self.value("SUMMARY"))

    @property
    def recurrence_id(self):
        found = self.get("RECURRENCE-ID")
        return read_time(found[1], found[0]) if found else None

    def start(self):
        params, value = self.get("DTSTART")
        return read_time(value, params)

    def end(self):
        found = self.get("DTEND")
        if found:
            return read_time(found[1], found[0])
        start = self.start()
        duration = self.value("DURATION")
        if duration:
            return start + parse_duration(duration)
        return start + datetime.timedelta(days=1) if not isinstance(start, datetime.datetime) else start

    def rrule(self):
        return self.value("RRULE")

    def touch(self):
        """What a client does on every save of the event."""
        now = stamp()
        self.set("DTSTAMP", "DTSTAMP:" + now)
        self.set("LAST-MODIFIED", "LAST-MODIFIED:" + now)
        self.set("SEQUENCE", "SEQUENCE:%d" % (int(self.value("SEQUENCE", "0")) + 1))


def parse_duration(text):
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("+-")[1:]
    days = seconds = 0
    number = ""
    in_time = False
    for c in text:
        if c.isdigit():
            number += c
        elif c == "T":
            in_time = True
        else:
            n = int(number or 0)
            number = ""
            if c == "W":
                days += 7 * n
            elif c == "D":
                days += n
            elif c == "H":
                seconds += 3600 * n
            elif c == "M" and in_time:
                seconds += 60 * n
            elif c == "S":
                seconds += n
    return sign * datetime.timedelta(days=days, seconds=seconds)


class Calendar:
    """The row's text as components; only VEVENTs are edited, the rest is kept as it came."""

    def __init__(self, text):
        self.head, self.others, self.events = [], [], []
        block = None
        depth = 0
        for line in unfold(text):
            upper = line.upper()
            if upper.startswith("BEGIN:") and upper != "BEGIN:VCALENDAR":
                if depth == 0:
                    block = []
                depth += 1
                block.append(line)
                continue
            if depth > 0:
                block.append(line)
                if upper.startswith("END:"):
                    depth -= 1
                    if depth == 0:
                        (self.events if block[0].upper() == "BEGIN:VEVENT" else self.others).append(
                            Event(block) if block[0].upper() == "BEGIN:VEVENT" else block)
                continue
            if upper not in ("BEGIN:VCALENDAR", "END:VCALENDAR"):
                self.head.append(line)
        if not self.head:
            self.head = HEADER[1:]
        if not any(b[0].upper() == "BEGIN:VTIMEZONE" and "TZID:Asia/Tokyo" in b for b in self.others):
            self.others.append(list(TOKYO_ZONE))

    def text(self):
        lines = ["BEGIN:VCALENDAR"] + self.head
        for block in self.others:
            lines += block
        for event in self.events:
            lines += event.lines
        lines.append("END:VCALENDAR")
        return "\r\n".join(fold(line) for line in lines) + "\r\n"

    def masters(self):
        return [e for e in self.events if e.get("RECURRENCE-ID") is None]

    def overrides(self, uid):
        return [e for e in self.events if e.uid == uid and e.get("RECURRENCE-ID") is not None]

    def by_uid(self, uid):
        return [e for e in self.events if e.uid == uid]

    def remove_uid(self, uid):
        self.events = [e for e in self.events if e.uid != uid]

    def new_event(self, start, end, summary, extra=(), uid=None):
        now = stamp()
        lines = ["BEGIN:VEVENT", "UID:" + (uid or "%s@walk.client" % uuid.uuid4()), "DTSTAMP:" + now,
                 "CREATED:" + now, "LAST-MODIFIED:" + now, "SEQUENCE:0",
                 "DTSTART;TZID=Asia/Tokyo:" + tokyo_text(start), "DTEND;TZID=Asia/Tokyo:" + tokyo_text(end),
                 "SUMMARY:" + escape(summary)] + list(extra) + ["END:VEVENT"]
        event = Event(lines)
        self.events.append(event)
        return event


def fold(line):
    data = line.encode("utf-8")
    if len(data) <= 75:
        return line
    out, current = [], ""
    for c in line:
        if len((current + c).encode("utf-8")) > (75 if not out else 74):
            out.append(current)
            current = ""
        current += c
    out.append(current)
    return "\r\n ".join(out)


def rule_text_in_tokyo(rule):
    """The RRULE with a UTC UNTIL turned into Tokyo wall time, for a naive Tokyo DTSTART."""
    parts = []
    for part in rule.split(";"):
        key, _, value = part.partition("=")
        if key.upper() == "UNTIL":
            if len(value) == 8:
                # A date UNTIL beside a timed start: taken as the whole day.
                value = value + "T235959"
            else:
                value = tokyo_text(read_time(value, {}))
        parts.append(key + "=" + value)
    return ";".join(parts)


def expand_event(master, overrides, window_start, window_end):
    """(start, end, title) of every occurrence of one event whose start lies in the window."""
    start, end = master.start(), master.end()
    title = master.summary
    rule = master.rrule()
    if not rule and not master.all("RDATE"):
        return [(start, end, title)] if window_start <= as_moment(start) <= window_end else []
    if not isinstance(start, datetime.datetime):
        return expand_dates(master, overrides, window_start, window_end)
    length = end - start
    zone = rule_zone(master) if rule else None
    if not rule:
        # A set of dates alone: DTSTART and each RDATE, all as Tokyo wall time.
        rules, to_tokyo = rrule.rruleset(), lambda slot: slot
        rules.rdate(start)
    elif zone is not None:
        rules, to_tokyo = zoned_rules(master, zone[1])
    else:
        rules, to_tokyo = rrule.rrulestr(rule_text_in_tokyo(rule), dtstart=start, forceset=True), lambda slot: slot
    # The set's other members run where the rule does: on the zone's wall clock, else Tokyo's.
    for params, value in master.all("RDATE"):
        for v in value.split(","):
            moment = read_time(v, params)
            if zone is not None:
                moment = moment.replace(tzinfo=TOKYO).astimezone(zone[1]).replace(tzinfo=None)
            rules.rdate(moment)
    for params, value in master.all("EXRULE"):
        first = start
        if zone is not None:
            first = datetime.datetime.strptime(master.get("DTSTART")[1][:15], "%Y%m%dT%H%M%S")
            rules.exrule(rrule.rrulestr(rule_text_in_zone(value, zone[1]), dtstart=first))
        else:
            rules.exrule(rrule.rrulestr(rule_text_in_tokyo(value), dtstart=first))
        # An exclusion rule begins with DTSTART as every rule does, so it takes DTSTART out (the
        # program's model reads EXRULE so; dateutil does not count DTSTART).
        rules.exdate(first)
    excluded = set()
    for params, value in master.all("EXDATE"):
        for v in value.split(","):
            excluded.add(read_time(v, params))
    moved = {o.recurrence_id: o for o in overrides}
    found = []
    slots = set()
    # Far enough to see overrides moved into the window from slots outside it.
    for slot in rules.between(window_start - datetime.timedelta(days=61), window_end + datetime.timedelta(days=61),
                              inc=True):
        slot = to_tokyo(slot)
        slots.add(slot)
        if slot in excluded or slot.date() in excluded:
            continue
        if slot in moved:
            o = moved[slot]
            found.append((o.start(), o.end(), o.summary))
        else:
            found.append((slot, slot + length, title))
    # An override whose slot the rule no longer makes still shows, as clients show it.
    found += [(o.start(), o.end(), o.summary) for rid, o in moved.items() if rid not in slots]
    return [f for f in found if window_start <= as_moment(f[0]) <= window_end]


def expand_dates(master, overrides, window_start, window_end):
    """expand_event for a series of days: occurrences are (day, day after its last, title). An
    UNTIL in another form than a date (some clients write a date-time) counts its own day."""
    start, end = master.start(), master.end()
    parts = []
    for part in master.rrule().split(";"):
        key, _, value = part.partition("=")
        if key.upper() == "UNTIL":
            value = value[:8]
        parts.append(key + "=" + value)
    rules = rrule.rrulestr(";".join(parts), dtstart=as_moment(start), forceset=True)
    excluded = {read_time(v, dict(params, VALUE="DATE")) for params, value in master.all("EXDATE")
                for v in value.split(",")}
    moved = {as_moment(o.recurrence_id).date(): o for o in overrides}
    found = []
    slots = set()
    for slot in rules.between(window_start - datetime.timedelta(days=61), window_end + datetime.timedelta(days=61),
                              inc=True):
        day = slot.date()
        slots.add(day)
        if day in excluded:
            continue
        if day in moved:
            o = moved[day]
            found.append((o.start(), o.end(), o.summary))
        else:
            found.append((day, day + (end - start), master.summary))
    found += [(o.start(), o.end(), o.summary) for day, o in moved.items() if day not in slots]
    return [f for f in found if window_start <= as_moment(f[0]) <= window_end]


def as_moment(value):
    return value if isinstance(value, datetime.datetime) else datetime.datetime.combine(value, datetime.time())


def occurrences(text, window_start, window_end):
    calendar = Calendar(text)
    found = []
    masters = calendar.masters()
    for master in masters:
        found += expand_event(master, calendar.overrides(master.uid), window_start, window_end)
    uids = {m.uid for m in masters}
    for orphan in (e for e in calendar.events if e.uid not in uids):
        found += expand_event(orphan, [], window_start, window_end)
    return found
