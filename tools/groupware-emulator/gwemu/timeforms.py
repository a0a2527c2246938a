"""Groupware date and time texts.

Stored texts are always the groupware's local form (Tokyo wall time, no zone);
answers may be asked to carry a "Z" or "+09:00" form instead.
"""
import datetime as dt
import re
import time

TOKYO = dt.timezone(dt.timedelta(hours=9))

_DATETIME = re.compile(
    r"^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2})?$")
_DATE = re.compile(r"^(\d{4})-(\d{2})-(\d{2})$")
_TIME = re.compile(r"^(\d{2}):(\d{2}):(\d{2})$")

DATETIME_STYLES = ("local", "utc", "offset")


def parse_datetime(text):
    """Groupware date-time text to a naive Tokyo wall time; ValueError if unreadable."""
    m = _DATETIME.match(text or "")
    if not m:
        raise ValueError("not a date-time: %r" % (text,))
    y, mo, d, h, mi, s = (int(g) for g in m.groups()[:6])
    value = dt.datetime(y, mo, d, h, mi, s)
    zone = m.group(7)
    if zone:
        if zone == "Z":
            offset = dt.timedelta(0)
        else:
            sign = 1 if zone[0] == "+" else -1
            offset = sign * dt.timedelta(hours=int(zone[1:3]), minutes=int(zone[4:6]))
        value = value.replace(tzinfo=dt.timezone(offset)).astimezone(TOKYO).replace(tzinfo=None)
    return value


def parse_date(text):
    m = _DATE.match(text or "")
    if not m:
        raise ValueError("not a date: %r" % (text,))
    return dt.date(*(int(g) for g in m.groups()))


def parse_time(text):
    m = _TIME.match(text or "")
    if not m:
        raise ValueError("not a time: %r" % (text,))
    return dt.time(*(int(g) for g in m.groups()))


def format_datetime(value, style="local"):
    """Naive Tokyo wall time to the groupware text in the given answer style."""
    if style == "utc":
        utc = value.replace(tzinfo=TOKYO).astimezone(dt.timezone.utc)
        return utc.strftime("%Y-%m-%dT%H:%M:%SZ")
    text = value.strftime("%Y-%m-%dT%H:%M:%S")
    return text + "+09:00" if style == "offset" else text


def format_date(value):
    return value.strftime("%Y-%m-%d")


def normalise_datetime(text):
    """Any accepted date-time form to the stored local form."""
    return format_datetime(parse_datetime(text))


def restyle_datetime(text, style):
    if not text or style == "local":
        return text
    return format_datetime(parse_datetime(text), style)


def tokyo_now():
    return dt.datetime.now(TOKYO).replace(tzinfo=None, microsecond=0)


def tokyo_today():
    return tokyo_now().date()


def epoch_now():
    return int(time.time())
