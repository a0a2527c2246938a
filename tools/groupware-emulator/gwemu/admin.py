"""Changes made as another member would make them, and the demo store."""
import datetime as dt
import xml.etree.ElementTree as ET

from . import timeforms
from .schedule_xml import SchemaError, read_event, write_event

ADMIN = "admin"


def checked(event):
    """The model as the XML reader sees it: the same rules as for a client's schedule."""
    follows = event.get("follows", [])
    clean = read_event(ET.fromstring(ET.tostring(write_event(dict(event, follows=[])))))
    clean["follows"] = follows
    return clean


def add_schedule(store, event):
    event = checked(event)
    with store.write():
        return store.insert_schedule(event, ADMIN)


def modify_schedule(store, sid, changes):
    """Top-level fields of `changes` replace the stored ones."""
    with store.write():
        event = store.schedule(sid)
        if event is None:
            raise SchemaError("no live schedule %s" % sid)
        event.update({k: v for k, v in changes.items() if k not in ("id", "version")})
        event = checked(event)
        event["id"] = sid
        return store.update_schedule(event, ADMIN)


def delete_schedule(store, sid):
    with store.write():
        if store.schedule(sid) is None:
            raise SchemaError("no live schedule %s" % sid)
        store.delete_schedule(sid, ADMIN)


def add_follow(store, sid, gw_id, text):
    with store.write():
        event = store.schedule(sid)
        if event is None:
            raise SchemaError("no live schedule %s" % sid)
        user = store.user_by_id(gw_id)
        number = 1 + max([int(f["id"]) for f in event["follows"]] or [0])
        event["follows"].append({
            "id": str(number), "version": str(timeforms.epoch_now()), "text": text,
            "creator": {"user_id": gw_id, "name": user["display_name"] if user else "",
                        "date": timeforms.format_datetime(timeforms.tokyo_now())}})
        return store.update_schedule(event, ADMIN)


def _member(kind, ident, order="0"):
    return {"type": kind, "id": ident, "order": order}


def demo_schedules(today, gw_id="1", other="2"):
    """A handful of schedules of every kind around `today`."""
    def day(offset):
        return today + dt.timedelta(days=offset)

    def at(offset, hhmm):
        return "%sT%s:00" % (day(offset), hhmm)

    me, them = _member("user", gw_id), _member("user", other, "1")
    base = {"public_type": "public", "plan": "", "description": "", "timezone": "Asia/Tokyo",
            "allday": False, "start_only": False, "customer": None, "repeat_info": None,
            "datetimes": [], "dates": []}

    def event(**fields):
        return dict(base, **fields)

    def repeat(kind, start, end, start_time, end_time, day_no="", week="", exclusions=()):
        return {"condition": {"type": kind, "start_date": str(start), "end_date": str(end or ""),
                              "start_time": start_time, "end_time": end_time, "day": day_no,
                              "week": week},
                "exclusive_datetimes": [{"start": "%sT00:00:00" % d,
                                         "end": "%sT00:00:00" % (d + dt.timedelta(days=1))}
                                        for d in exclusions]}

    weekday = (today.weekday() + 1) % 7  # 0 Sunday
    return [
        event(event_type="normal", plan="打合せ", detail="週次の打合せ", description="議題は共有フォルダに",
              members=[me, them, _member("organization", "10"), _member("facility", "100")],
              customer={"name": "株式会社サンプル", "zipcode": "100-0001", "address": "東京都千代田区1-1",
                        "map": "", "route": "", "route_time": "", "route_fare": "", "phone": "03-0000-0000"},
              datetimes=[{"start": at(1, "10:00"), "end": at(1, "11:00"), "facility_id": "100"}]),
        event(event_type="normal", detail="終日の作業", allday=True, members=[me],
              dates=[{"start": str(day(3)), "end": str(day(3))}]),
        event(event_type="banner", detail="展示会", members=[me, them],
              dates=[{"start": str(day(5)), "end": str(day(7))}]),
        event(event_type="repeat", detail="定例会", members=[me, them],
              repeat_info=repeat("week", day(-14), day(60), "10:00:00", "10:30:00",
                                 week=str(weekday), exclusions=[day(7)])),
        event(event_type="repeat", detail="朝会", members=[me],
              repeat_info=repeat("weekday", day(-30), None, "09:00:00", "09:15:00")),
        event(event_type="repeat", detail="月末締め", members=[me],
              repeat_info=repeat("month", day(-40), day(120), "17:00:00", "18:00:00", day_no="0")),
        event(event_type="repeat", detail="第2水曜の勉強会", members=[me, them],
              repeat_info=repeat("2ndweek", day(-20), day(150), "15:00:00", "16:00:00", week="3")),
        event(event_type="temporary", detail="候補日の調整", members=[me, them],
              datetimes=[{"start": at(4, "13:00"), "end": at(4, "14:00"), "facility_id": ""},
                         {"start": at(6, "13:00"), "end": at(6, "14:00"), "facility_id": ""}]),
        event(event_type="normal", detail="電話をかける", start_only=True, members=[me],
              datetimes=[{"start": at(2, "15:00"), "end": "", "facility_id": ""}]),
        event(event_type="normal", public_type="private", plan="外出", detail="通院", members=[me],
              datetimes=[{"start": at(8, "08:30"), "end": at(8, "09:30"), "facility_id": ""}]),
    ]


def seed_demo(store, today, gw_id, login, password, name):
    if store.user_by_id(gw_id) is None:
        store.add_user(gw_id, login, password, name)
    if store.user_by_id("2") is None and gw_id != "2":
        store.add_user("2", "sato", "sato", "佐藤 花子")
    added = [add_schedule(store, e) for e in demo_schedules(today, gw_id, "2")]
    add_follow(store, added[0]["id"], "2", "資料を用意しました")
    return [e["id"] for e in added]
