#!/usr/bin/env python3
"""Writes a realistic calendar for the benchmarks, the same bytes for the same seed.

    make_calendar.py --events N [--seed 1] [--start 2026-01-01] [--days 730] [--shape SHAPE] [--out FILE]

Shape "standard" (the default): time zones with and without daylight saving, single and all-day
events, series of several kinds (some with EXDATEs and overridden instances), alarms, attendees
and long Japanese text, folded at 75 octets. Event starts fall within DAYS days from START
(Tokyo wall time).

Shape "mixed": four zones (three with daylight saving); zoned, UTC, floating and all-day events
in equal measure; daily, weekly, monthly and yearly rules with EXDATEs, about one event in ten an
overridden instance; many short properties per event (organizer, attendees with parameters,
categories, alarms, stamps, status); Japanese and long texts and escapes.
"""
import argparse
import datetime as dt
import random
import sys

TIMEZONES = {
    "Asia/Tokyo": [
        "BEGIN:VTIMEZONE", "TZID:Asia/Tokyo",
        "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0900", "TZOFFSETTO:+0900",
        "TZNAME:JST", "END:STANDARD", "END:VTIMEZONE"],
    "America/New_York": [
        "BEGIN:VTIMEZONE", "TZID:America/New_York",
        "BEGIN:DAYLIGHT", "DTSTART:20070311T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
        "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400", "TZNAME:EDT", "END:DAYLIGHT",
        "BEGIN:STANDARD", "DTSTART:20071104T020000", "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
        "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500", "TZNAME:EST", "END:STANDARD", "END:VTIMEZONE"],
    "Europe/Berlin": [
        "BEGIN:VTIMEZONE", "TZID:Europe/Berlin",
        "BEGIN:DAYLIGHT", "DTSTART:19810329T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
        "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST", "END:DAYLIGHT",
        "BEGIN:STANDARD", "DTSTART:19961027T030000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "END:STANDARD", "END:VTIMEZONE"],
}

# The southern zone of the mixed shape: daylight saving over the turn of the year.
SYDNEY = [
    "BEGIN:VTIMEZONE", "TZID:Australia/Sydney",
    "BEGIN:STANDARD", "DTSTART:20080406T030000", "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU",
    "TZOFFSETFROM:+1100", "TZOFFSETTO:+1000", "TZNAME:AEST", "END:STANDARD",
    "BEGIN:DAYLIGHT", "DTSTART:20081005T020000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU",
    "TZOFFSETFROM:+1000", "TZOFFSETTO:+1100", "TZNAME:AEDT", "END:DAYLIGHT", "END:VTIMEZONE"]

SUBJECTS = ["定例会議", "進捗確認", "顧客訪問", "設計レビュー", "昼食会", "研修", "出張", "面談", "棚卸し",
            "予算検討会", "Weekly sync", "1:1", "Release planning", "Dentist"]
PLACES = ["第一会議室", "本社 5F 大会議室", "大阪支店", "オンライン", "Room 301, Building B", "品川駅前カフェ"]
NAMES = ["佐藤 花子", "鈴木 一郎", "高橋 健", "田中 美咲", "伊藤 翔", "渡辺 さくら", "Anna Schmidt", "John Miller"]
SENTENCES = [
    "本日の議題は前回の持ち越し事項と来期の計画についてです。",
    "資料は共有フォルダに置いてありますので、事前にご確認ください。",
    "参加できない場合は代理の方を立てるか、事前にご連絡をお願いいたします。",
    "会場の都合により開始時刻が変更になる可能性があります。",
    "Please bring the updated figures; we will go through them line by line.",
    "議事録は会議後二営業日以内に配布します。",
    "駐車場には限りがありますので、公共交通機関をご利用ください。",
    "オンライン参加の方は、開始五分前までに接続テストを済ませてください。",
]
WEEKDAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]


def escape(text):
    return text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n")


def fold(line):
    """Folds at 75 octets without splitting a UTF-8 character."""
    data = line.encode("utf-8")
    out, limit = [], 75
    while len(data) > limit:
        cut = limit
        while cut > 0 and (data[cut] & 0xC0) == 0x80:
            cut -= 1
        out.append(data[:cut])
        data = data[cut:]
        limit = 74
    out.append(data)
    return b"\r\n ".join(out).decode("utf-8")


def stamp(t):
    return t.strftime("%Y%m%dT%H%M%S")


class Maker:
    def __init__(self, seed, start, days, zones=None, max_series=None):
        self.rnd = random.Random(seed)
        self.zones = zones
        self.series_left = max_series
        self.start = start
        self.days = days
        self.lines = []

    def add(self, line):
        self.lines.append(fold(line))

    def text(self, count):
        return "\n".join(self.rnd.choice(SENTENCES) for _ in range(count))

    def zone(self):
        value = self.rnd.random()
        if self.zones:
            return self.zones[int(value * len(self.zones))]
        return "Asia/Tokyo" if value < 0.8 else ("America/New_York" if value < 0.9 else "Europe/Berlin")

    def rule(self, first):
        """An RRULE (text) and the number of instances it may have at most."""
        kind = self.rnd.randrange(6)
        until = stamp(first + dt.timedelta(days=self.rnd.randrange(60, 240))) + "Z"
        if kind == 0:
            return "FREQ=WEEKLY;BYDAY=%s;UNTIL=%s" % (WEEKDAYS[first.weekday()], until)
        if kind == 1:
            return "FREQ=DAILY;COUNT=%d" % self.rnd.randrange(3, 15)
        if kind == 2:
            return "FREQ=MONTHLY;BYMONTHDAY=%d;UNTIL=%s" % (first.day, until)
        if kind == 3:
            return "FREQ=WEEKLY;INTERVAL=2;BYDAY=%s;COUNT=8" % WEEKDAYS[first.weekday()]
        if kind == 4:
            return "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=%s" % until
        return "FREQ=MONTHLY;BYDAY=%d%s;COUNT=6" % (self.rnd.randrange(1, 4), WEEKDAYS[first.weekday()])

    def common(self, index, subject, created):
        self.add("DTSTAMP:%sZ" % stamp(created))
        self.add("CREATED:%sZ" % stamp(created))
        self.add("LAST-MODIFIED:%sZ" % stamp(created + dt.timedelta(hours=self.rnd.randrange(1, 500))))
        self.add("SUMMARY:" + escape(subject))
        if self.rnd.random() < 0.7:
            self.add("LOCATION:" + escape(self.rnd.choice(PLACES)))
        self.add("DESCRIPTION:" + escape(self.text(self.rnd.randrange(2, 9))))
        self.add("SEQUENCE:%d" % self.rnd.randrange(0, 3))
        self.add("CLASS:" + ("PRIVATE" if self.rnd.random() < 0.1 else "PUBLIC"))
        self.add("TRANSP:OPAQUE")
        if self.rnd.random() < 0.5:
            self.add("CATEGORIES:" + ",".join(escape(c) for c in self.rnd.sample(["仕事", "会議", "外出", "個人"], 2)))
        if self.rnd.random() < 0.6:
            organizer = self.rnd.choice(NAMES)
            self.add('ORGANIZER;CN="%s":mailto:user%d@example.co.jp' % (organizer, index % 97))
            for number in range(self.rnd.randrange(1, 6)):
                self.add('ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=%s;CN="%s":mailto:member%d@example.co.jp'
                         % (self.rnd.choice(["ACCEPTED", "NEEDS-ACTION", "TENTATIVE"]), self.rnd.choice(NAMES),
                            number + index % 50))

    def alarm(self):
        if self.rnd.random() < 0.4:
            self.add("BEGIN:VALARM")
            self.add("ACTION:DISPLAY")
            self.add("DESCRIPTION:リマインダー")
            self.add("TRIGGER:-PT%dM" % self.rnd.choice([5, 10, 15, 30]))
            self.add("END:VALARM")

    def event(self, index):
        uid = "%08x-%04d@bench.example" % (self.rnd.getrandbits(32), index)
        subject = self.rnd.choice(SUBJECTS)
        day = self.start + dt.timedelta(days=self.rnd.randrange(self.days))
        created = dt.datetime.combine(day, dt.time(0, 0)) - dt.timedelta(days=self.rnd.randrange(1, 60))
        kind = self.rnd.random()
        self.add("BEGIN:VEVENT")
        self.add("UID:" + uid)
        if kind < 0.12:
            self.add("DTSTART;VALUE=DATE:" + day.strftime("%Y%m%d"))
            self.add("DTEND;VALUE=DATE:" + (day + dt.timedelta(days=self.rnd.choice([1, 1, 2]))).strftime("%Y%m%d"))
            self.common(index, subject, created)
            self.add("END:VEVENT")
            return
        zone = self.zone()
        first = dt.datetime.combine(day, dt.time(self.rnd.randrange(8, 19), self.rnd.choice([0, 30])))
        length = dt.timedelta(minutes=self.rnd.choice([30, 60, 60, 90, 120]))
        self.add("DTSTART;TZID=%s:%s" % (zone, stamp(first)))
        self.add("DTEND;TZID=%s:%s" % (zone, stamp(first + length)))
        series = kind >= 0.75 and self.series_left != 0
        if series:
            if self.series_left is not None:
                self.series_left -= 1
            rule = self.rule(first)
            self.add("RRULE:" + rule)
            if self.rnd.random() < 0.3:
                self.add("EXDATE;TZID=%s:%s" % (zone, stamp(first + dt.timedelta(days=7))))
        self.common(index, subject, created)
        self.alarm()
        self.add("END:VEVENT")
        if series and self.rnd.random() < 0.3 and "DAILY" not in rule:
            moved = first + dt.timedelta(days=14 if "INTERVAL=2" in rule else 28 if "MONTHLY" in rule else 7 * 2)
            if "BYDAY=MO,TU" in rule:
                moved = first + dt.timedelta(days=1)
            if "MONTHLY" in rule:
                return  # month lengths make the instance date unsure; no override here
            self.add("BEGIN:VEVENT")
            self.add("UID:" + uid)
            self.add("RECURRENCE-ID;TZID=%s:%s" % (zone, stamp(moved)))
            self.add("DTSTART;TZID=%s:%s" % (zone, stamp(moved + dt.timedelta(hours=1))))
            self.add("DTEND;TZID=%s:%s" % (zone, stamp(moved + dt.timedelta(hours=1) + length)))
            self.common(index, subject + "（時間変更）", created)
            self.add("END:VEVENT")

    def calendar(self, count):
        self.lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//vesk bench//generated//JA", "CALSCALE:GREGORIAN",
                      "X-WR-CALNAME:ベンチマーク"]
        for zone in TIMEZONES.values():
            self.lines.extend(zone)
        for index in range(count):
            self.event(index)
        self.lines.append("END:VCALENDAR")
        return "\r\n".join(self.lines) + "\r\n"


class MixedMaker(Maker):
    """The second shape: every kind of start in equal measure and many short properties."""

    ZONES = ["Asia/Tokyo", "America/New_York", "Europe/Berlin", "Australia/Sydney"]
    NOTES = ["持ち物: ノートPC\\, 資料; 筆記用具", "Agenda: 1) status, 2) risks; 3) next steps",
             "共有フォルダ C:\\share\\2026 を参照", "Dial-in: +81-3-0000-0000, code 1234#"]

    def when(self, kind, t):
        """Property text after the name for a start of the kind: zone, UTC, floating or date."""
        if kind == 0:
            return ";TZID=%s:%s" % (self.tz, stamp(t))
        if kind == 1:
            return ":%sZ" % stamp(t)
        if kind == 2:
            return ":" + stamp(t)
        return ";VALUE=DATE:" + t.strftime("%Y%m%d")

    def rule(self, first):
        """RRULE text and the date-time of its second instance (an instance overridden then)."""
        kind = self.rnd.randrange(4)
        if kind == 0:
            return "FREQ=DAILY;COUNT=%d" % self.rnd.randrange(5, 20), first + dt.timedelta(days=1)
        if kind == 1:
            days = self.rnd.sample(range(5), 2)
            days.sort()
            if first.weekday() not in days:
                days = sorted(set(days) | {first.weekday()})
            following = min((d - first.weekday()) % 7 or 7 for d in days)
            return ("FREQ=WEEKLY;BYDAY=%s;UNTIL=%sZ" % (",".join(WEEKDAYS[d] for d in days),
                                                       stamp(first + dt.timedelta(days=self.rnd.randrange(60, 300)))),
                    first + dt.timedelta(days=following))
        if kind == 2:
            month = first.replace(year=first.year + first.month // 12, month=first.month % 12 + 1)
            return "FREQ=MONTHLY;BYMONTHDAY=%d;COUNT=%d" % (first.day, self.rnd.randrange(3, 13)), month
        return "FREQ=YEARLY;COUNT=%d" % self.rnd.randrange(2, 6), first.replace(year=first.year + 1)

    def people(self, index):
        organizer = self.rnd.choice(NAMES)
        self.add('ORGANIZER;CN="%s";SENT-BY="mailto:assistant@example.co.jp":mailto:user%d@example.co.jp'
                 % (organizer, index % 97))
        for number in range(self.rnd.randrange(2, 7)):
            self.add("ATTENDEE;CUTYPE=%s;ROLE=%s;PARTSTAT=%s;RSVP=%s;CN=%s:mailto:member%d@example.co.jp"
                     % (self.rnd.choice(["INDIVIDUAL", "INDIVIDUAL", "ROOM", "GROUP"]),
                        self.rnd.choice(["REQ-PARTICIPANT", "OPT-PARTICIPANT", "CHAIR"]),
                        self.rnd.choice(["ACCEPTED", "NEEDS-ACTION", "TENTATIVE", "DECLINED"]),
                        self.rnd.choice(["TRUE", "FALSE"]), self.rnd.choice(NAMES), number + index % 50))

    def details(self, index, subject, created, sequence):
        self.add("DTSTAMP:%sZ" % stamp(created + dt.timedelta(hours=self.rnd.randrange(1, 900))))
        self.add("CREATED:%sZ" % stamp(created))
        self.add("LAST-MODIFIED:%sZ" % stamp(created + dt.timedelta(hours=self.rnd.randrange(1, 500))))
        self.add("SEQUENCE:%d" % sequence)
        self.add("SUMMARY:" + escape(subject))
        self.add("STATUS:" + self.rnd.choice(["CONFIRMED", "CONFIRMED", "TENTATIVE"]))
        self.add("TRANSP:" + self.rnd.choice(["OPAQUE", "OPAQUE", "TRANSPARENT"]))
        self.add("CLASS:" + self.rnd.choice(["PUBLIC", "PUBLIC", "PRIVATE", "CONFIDENTIAL"]))
        self.add("PRIORITY:%d" % self.rnd.choice([0, 1, 5, 9]))
        self.add("LOCATION:" + escape(self.rnd.choice(PLACES)))
        if self.rnd.random() < 0.5:
            self.add("DESCRIPTION:" + escape(self.text(self.rnd.randrange(1, 7))))
        else:
            self.add("DESCRIPTION:" + escape(self.rnd.choice(self.NOTES)))
        self.add("CATEGORIES:" + ",".join(escape(c) for c in self.rnd.sample(["仕事", "会議", "外出", "個人", "Project X"], 2)))
        if self.rnd.random() < 0.3:
            self.add("URL:https://intra.example.co.jp/meetings/%d" % index)
        self.people(index)

    def alarms(self):
        for _ in range(self.rnd.choice([0, 1, 1, 2])):
            self.add("BEGIN:VALARM")
            self.add("ACTION:DISPLAY")
            self.add("DESCRIPTION:" + escape(self.rnd.choice(["リマインダー", "Reminder", "まもなく開始します"])))
            self.add("TRIGGER:-PT%dM" % self.rnd.choice([5, 10, 15, 30, 60]))
            self.add("END:VALARM")

    def event(self, index):
        uid = "%08x-%04d@bench.example" % (self.rnd.getrandbits(32), index)
        subject = self.rnd.choice(SUBJECTS)
        day = self.start + dt.timedelta(days=self.rnd.randrange(self.days))
        if day.day > 28:
            day = day.replace(day=28)  # monthly and yearly series then meet every month
        created = dt.datetime.combine(day, dt.time(0, 0)) - dt.timedelta(days=self.rnd.randrange(1, 60))
        kind = index % 4
        self.tz = self.ZONES[self.rnd.randrange(len(self.ZONES))]
        if kind == 3:
            first = dt.datetime.combine(day, dt.time(0, 0))
            length = dt.timedelta(days=self.rnd.choice([1, 1, 2]))
        else:
            first = dt.datetime.combine(day, dt.time(self.rnd.randrange(7, 20), self.rnd.choice([0, 15, 30, 45])))
            length = dt.timedelta(minutes=self.rnd.choice([15, 30, 60, 60, 90, 120]))
        sequence = self.rnd.randrange(0, 4)
        self.add("BEGIN:VEVENT")
        self.add("UID:" + uid)
        self.add("DTSTART" + self.when(kind, first))
        self.add("DTEND" + self.when(kind, first + length))
        moved = None
        if self.rnd.random() < 0.4:
            rule, second = self.rule(first)
            self.add("RRULE:" + rule)
            if self.rnd.random() < 0.5 and "COUNT=2;" not in rule + ";":
                self.add("EXDATE" + self.when(kind, second))
            elif self.rnd.random() < 0.5:
                moved = second
        self.details(index, subject, created, sequence)
        self.alarms()
        self.add("END:VEVENT")
        if moved is not None:
            shift = dt.timedelta(days=1) if kind == 3 else dt.timedelta(hours=2)
            self.add("BEGIN:VEVENT")
            self.add("UID:" + uid)
            self.add("RECURRENCE-ID" + self.when(kind, moved))
            self.add("DTSTART" + self.when(kind, moved + shift))
            self.add("DTEND" + self.when(kind, moved + shift + length))
            self.details(index, subject + "（変更）", created, sequence + 1)
            self.alarms()
            self.add("END:VEVENT")

    def calendar(self, count):
        self.lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//vesk bench//generated//JA", "CALSCALE:GREGORIAN",
                      "X-WR-CALNAME:ベンチマーク (mixed)", "X-WR-TIMEZONE:Asia/Tokyo"]
        for zone in list(TIMEZONES.values()) + [SYDNEY]:
            self.lines.extend(zone)
        for index in range(count):
            self.event(index)
        self.lines.append("END:VCALENDAR")
        return "\r\n".join(self.lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--start", default="2026-01-01")
    parser.add_argument("--days", type=int, default=730)
    parser.add_argument("--shape", choices=["standard", "mixed"], default="standard")
    parser.add_argument("--out")
    args = parser.parse_args()
    maker = MixedMaker if args.shape == "mixed" else Maker
    text = maker(args.seed, dt.date.fromisoformat(args.start), args.days).calendar(args.events)
    if args.out:
        with open(args.out, "w", encoding="utf-8", newline="") as out:
            out.write(text)
    else:
        sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
