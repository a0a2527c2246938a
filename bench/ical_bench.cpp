// iCalendar parse/write and recurrence expansion of vesk_ical against libical. The peer is
// linked into this benchmark only.
//
//   ical_bench check FILE            outputs agree (exit 1 when they do not)
//   ical_bench agree FILE WRITTEN WHO   another peer's text written from FILE gives the same
//                                    properties back
//   ical_bench time FILE RUNS        medians of parse, write, parse + write for both (each side
//                                    in a process of its own)
//   ical_bench memory ours|libical FILE   one parse + write, then the peak resident size
//   ical_bench recur RUNS            agreement of the instances, then medians of the expansion
//   ical_bench profile ours|libical FILE RUNS   parse + write only, for a profiler
//   ical_bench write FILE            the text vesk_ical writes back
//   ical_bench instances             the rules and our instances, for other peers to compare
#include <libical/ical.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"

namespace {

// Binary mode hands both parsers the file's bytes unchanged, line ends included, so neither side
// sees text the other does not.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// CPU time of this thread: on a shared machine, waiting for a core is not the work's cost.
double milliseconds(const std::function<void()>& work) {
    // Only this thread's CPU time is counted, so a child process or another thread does not add to
    // the figure.
    timespec begin{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // Seconds and nanoseconds are subtracted separately and then summed, so a borrow still comes
    // out right: begin 1.9 s and end 2.1 s give 1000 + (100e6 − 900e6)/1e6 = 200 ms.
    return (end.tv_sec - begin.tv_sec) * 1e3 + (end.tv_nsec - begin.tv_nsec) / 1e6;
}

// The vector is taken by value, so sorting does not reorder the caller's samples.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An odd count takes the middle sample; an even count averages the two middle ones, so {1, 2,
    // 3, 4} gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// --- vesk_ical ---

// Reads the text where it lies, as libical is given it, instead of a stream's copy.
class MemoryBuffer : public std::streambuf {
public:
    // The get area points straight at the string's bytes and the stream only reads from it, so the
    // string must outlive the buffer and stay unchanged while it is read.
    explicit MemoryBuffer(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// The buffer and stream live only for this call, so parse has to finish reading before it returns;
// what parse returns is not looked at here, and check judges the written text instead.
std::unique_ptr<iCal::CICalendar> oursParse(const std::string& text) {
    auto calendar = std::make_unique<iCal::CICalendar>();
    MemoryBuffer buffer(text);
    std::istream in(&buffer);
    calendar->parse(in);
    return calendar;
}

// Collects the written text in one string, as libical collects it in its own buffer.
class StringBuffer : public std::streambuf {
public:
    // Only a reference is kept, so the caller's string must outlive the buffer. No put area is
    // set, so every character reaches overflow or xsputn.
    explicit StringBuffer(std::string& text) : text_(text) {}

protected:
    // Single characters arrive here; eof carries no character and appends nothing.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) text_ += static_cast<char>(c);
        return c;
    }
    // Runs of characters are appended in one step, and returning the full count tells the stream
    // all of them were taken.
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        text_.append(data, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string& text_;
};

// The text is complete when writeTo returns: the buffer appends as it goes and holds nothing back
// to flush.
std::string oursWrite(iCal::CICalendar& calendar) {
    std::string text;
    StringBuffer buffer(text);
    std::ostream out(&buffer);
    calendar.writeTo(out, true);
    return text;
}

// --- libical ---

icalcomponent* peerParse(const std::string& text) { return icalparser_parse_string(text.c_str()); }

// The _r form gives the caller a heap string, which is copied into a std::string and then freed
// here.
std::string peerWrite(icalcomponent* calendar) {
    char* text = icalcomponent_as_ical_string_r(calendar);
    std::string out(text);
    free(text);
    return out;
}

// Every component as "kind|UID|RECURRENCE-ID" with its properties as "NAME=value" lines,
// read by libical, so both writers' texts are compared in one reader's terms.
using Shape = std::map<std::string, std::multiset<std::string>>;

// A component's key is its parent's key, "/", its kind, then "|" and the value of each of UID,
// RECURRENCE-ID, TZID, DTSTART and TRIGGER it has (the first of each). An event with UID a and
// DTSTART 20200101T090000 becomes "/VCALENDAR/VEVENT|a|20200101T090000", and its alarms sit under
// that key, so alarms of different events never share one.
void shapeOf(icalcomponent* component, const std::string& outer, Shape& shape) {
    std::string key = outer + "/" + icalcomponent_kind_to_string(icalcomponent_isa(component));
    for (const char* name : {"UID", "RECURRENCE-ID", "TZID", "DTSTART", "TRIGGER"}) {
        icalproperty* p = icalcomponent_get_first_property(component, icalproperty_string_to_kind(name));
        if (p != nullptr) key += std::string("|") + icalproperty_get_value_as_string(p);
    }
    // Equal keys (two alarms alike in one event) are told apart by their place among equals, which
    // does not hang on the order in which a writer puts the events.
    if (shape.count(key)) {
        // The first of several equal keys keeps the plain key and later ones take the lowest
        // unused number: three alike alarms become key, key#1 and key#2.
        int nth = 1;
        while (shape.count(key + "#" + std::to_string(nth))) ++nth;
        key += "#" + std::to_string(nth);
    }
    // The entry is created even when PRODID is the component's only property, so every component
    // counts towards the sizes compared later.
    auto& lines = shape[key];
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        const char* name = icalproperty_get_property_name(p);
        // A writer stamps its own product and time; neither is the calendar's content.
        if (std::strcmp(name, "PRODID") == 0) continue;
        // Each parameter is written as libical writes it, then the heap text is freed once copied.
        std::vector<std::string> parameters;
        for (icalparameter* a = icalproperty_get_first_parameter(p, ICAL_ANY_PARAMETER); a != nullptr;
             a = icalproperty_get_next_parameter(p, ICAL_ANY_PARAMETER)) {
            char* text = icalparameter_as_ical_string_r(a);
            parameters.push_back(text);
            free(text);
        }
        // Parameter order carries no meaning.
        std::sort(parameters.begin(), parameters.end());
        // A line reads NAME;PARAM;PARAM:value, with a missing value written as empty; the multiset
        // keeps repeated equal lines, so a property written twice differs from one written once.
        std::string line = name;
        for (const auto& parameter : parameters) line += ";" + parameter;
        const char* value = icalproperty_get_value_as_string(p);
        line += std::string(":") + (value ? value : "");
        lines.insert(line);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c != nullptr;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        // The child's outer key is this component's full key, numbering suffix included.
        shapeOf(c, key, shape);
    }
}

// Text libical cannot parse gives an empty shape, which compares as every source component
// missing.
Shape shapeOfText(const std::string& text) {
    Shape shape;
    icalcomponent* calendar = peerParse(text);
    if (calendar != nullptr) shapeOf(calendar, "", shape);
    icalcomponent_free(calendar);
    return shape;
}

// Components missing or with other properties in `written` than in `source`, reported on stderr
// (the first few).
int compareShapes(const Shape& source, const Shape& written, const char* who, int& differences) {
    // Only source keys are walked here; components present only in the written text are caught by
    // the size test below. differences is shared by reference, so the limit of five messages spans
    // every call that passes the same counter.
    for (const auto& entry : source) {
        auto found = written.find(entry.first);
        if (found == written.end()) {
            if (differences++ < 5) std::cerr << who << ": component missing: " << entry.first << "\n";
            continue;
        }
        // The counter rises only when the sets differ, and the lines are printed only while fewer
        // than five differences came before.
        if (found->second != entry.second && differences++ < 5) {
            std::cerr << who << ": properties differ in " << entry.first << "\n";
            for (const auto& line : entry.second)
                if (!found->second.count(line)) std::cerr << "   read:    " << line << "\n";
            for (const auto& line : found->second)
                if (!entry.second.count(line)) std::cerr << "   written: " << line << "\n";
        }
    }
    // Equal sizes with every source key found also rule out extra written components, since the
    // keys are unique.
    if (written.size() != source.size() && differences++ < 5)
        std::cerr << who << ": " << written.size() << " components written, " << source.size() << " read\n";
    return differences;
}

// Another peer's written text against the calendar it read, both read by libical.
int agree(const std::string& path, const std::string& writtenPath, const std::string& who) {
    // libical's reading of FILE is the reference; WHO only labels the messages.
    int differences = 0;
    const Shape source = shapeOfText(readFile(path));
    compareShapes(source, shapeOfText(readFile(writtenPath)), who.c_str(), differences);
    std::printf("%s agreement: %zu components, same properties back: %s\n", who.c_str(), source.size(),
                differences ? "NO" : "yes");
    // Exit status 1 means at least one difference and 0 means none.
    return differences ? 1 : 0;
}

// Both writers start from the same bytes and both outputs are read back by libical, so a
// difference points at a writer and not at the reader.
int check(const std::string& path) {
    const std::string text = readFile(path);
    auto calendar = oursParse(text);
    const std::string ours = oursWrite(*calendar);
    icalcomponent* peer = peerParse(text);
    const std::string theirs = peerWrite(peer);
    icalcomponent_free(peer);
    // The source shape is libical's own reading of the file, the same reference agree uses.
    const Shape source = shapeOfText(text), fromOurs = shapeOfText(ours), fromTheirs = shapeOfText(theirs);
    int differences = 0;
    // One counter serves both comparisons, so the NO verdict and exit status 1 follow from a
    // difference in either writer.
    const auto compare = [&](const Shape& written, const char* who) {
        compareShapes(source, written, who, differences);
    };
    compare(fromOurs, "vesk_ical");
    compare(fromTheirs, "libical");
    std::printf("agreement: %zu components, same properties back from both writers: %s\n", source.size(),
                differences ? "NO" : "yes");
    return differences ? 1 : 0;
}

// The struct crosses the pipe as raw bytes, so it must hold plain values only; all four fields are
// milliseconds.
struct Medians {
    double parse = 0, write = 0, free = 0, both = 0;
};

// Each side is timed in a process of its own, so neither works in a heap shaped by the other's
// allocations and frees.
template <class Measure>
Medians inOwnProcess(Measure measure) {
    // A failed pipe or fork, or a child that dies before writing, yields all zeros, shown as 0.0
    // in the table.
    int channel[2];
    if (pipe(channel) != 0) return Medians{};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The child does all the runs and sends only the four medians back.
        const Medians medians = measure();
        const ssize_t written = write(channel[1], &medians, sizeof medians);
        // _exit ends the child without running the parent's exit handlers or flushing stdio
        // buffers copied from it.
        _exit(written == static_cast<ssize_t>(sizeof medians) ? 0 : 1);
    }
    // With the write end closed here, a child that exits without writing makes read return short
    // instead of blocking.
    close(channel[1]);
    Medians medians;
    if (child < 0 || read(channel[0], &medians, sizeof medians) != static_cast<ssize_t>(sizeof medians))
        medians = Medians{};
    close(channel[0]);
    // The child is reaped after its result is read.
    if (child > 0) waitpid(child, nullptr, 0);
    return medians;
}

// Each run times parse, write and free of one calendar separately, then times a fresh parse and
// write as one piece; the written text is built and thrown away, so the copy into a std::string
// counts in both write figures.
int timeAll(const std::string& path, int runs) {
    const std::string text = readFile(path);
    const Medians ours = inOwnProcess([&] {
        std::vector<double> parse, write, free, both;
        for (int run = 0; run < runs; ++run) {
            // Declared inside the loop, so every run parses into a new calendar.
            std::unique_ptr<iCal::CICalendar> calendar;
            parse.push_back(milliseconds([&] { calendar = oursParse(text); }));
            write.push_back(milliseconds([&] { oursWrite(*calendar); }));
            free.push_back(milliseconds([&] { calendar.reset(); }));
            // The calendar c is destroyed when the lambda ends, inside the timed span, so
            // parse+write includes freeing, as it does on libical's side.
            both.push_back(milliseconds([&] {
                auto c = oursParse(text);
                oursWrite(*c);
            }));
        }
        return Medians{median(parse), median(write), median(free), median(both)};
    });
    const Medians theirs = inOwnProcess([&] {
        std::vector<double> parse, write, free, both;
        for (int run = 0; run < runs; ++run) {
            icalcomponent* peer = nullptr;
            parse.push_back(milliseconds([&] { peer = peerParse(text); }));
            write.push_back(milliseconds([&] { peerWrite(peer); }));
            free.push_back(milliseconds([&] { icalcomponent_free(peer); }));
            both.push_back(milliseconds([&] {
                icalcomponent* c = peerParse(text);
                peerWrite(c);
                icalcomponent_free(c);
            }));
        }
        return Medians{median(parse), median(write), median(free), median(both)};
    });
    std::printf("%-14s %10s %10s %8s\n", "work", "vesk_ical", "libical", "ratio");
    auto row = [](const char* work, double a, double b) {
        // The ratio is vesk_ical over libical: 12.0 ms against 8.0 ms prints 1.50, and a zero
        // libical time prints 0.00.
        std::printf("%-14s %8.1f ms %7.1f ms %8.2f\n", work, a, b, b > 0 ? a / b : 0.0);
    };
    row("parse", ours.parse, theirs.parse);
    row("write", ours.write, theirs.write);
    row("free", ours.free, theirs.free);
    row("parse+write", ours.both, theirs.both);
    return 0;
}

// Any first argument but ours measures libical.
int memory(const std::string& who, const std::string& path) {
    std::size_t written = 0;
    {
        const std::string text = readFile(path);
        if (who == "ours") {
            auto calendar = oursParse(text);
            written = oursWrite(*calendar).size();
        } else {
            icalcomponent* calendar = peerParse(text);
            written = peerWrite(calendar).size();
            icalcomponent_free(calendar);
        }
    }
    // ru_maxrss is the peak over the whole process, so it includes the file text and start-up, and
    // freeing in the block above does not lower it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives MiB: 204800 prints 200.0.
    std::printf("%s peak %.1f MiB (%zu bytes written)\n", who.c_str(), usage.ru_maxrss / 1024.0, written);
    return 0;
}

// Our written text, to compare two builds byte for byte.
int writeOurs(const std::string& path) {
    auto calendar = oursParse(readFile(path));
    const std::string text = oursWrite(*calendar);
    // The bytes go to stdout unchanged, with no line end added, so two builds' outputs can be
    // compared exactly.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// Only one side's parse + write, over and over: for a profiler.
int profile(const std::string& who, const std::string& path, int runs) {
    const std::string text = readFile(path);
    for (int run = 0; run < runs; ++run) {
        if (who == "ours") {
            auto calendar = oursParse(text);
            oursWrite(*calendar);
        } else {
            icalcomponent* calendar = peerParse(text);
            peerWrite(calendar);
            icalcomponent_free(calendar);
        }
    }
    return 0;
}

// --- recurrence ---

struct Series {
    // Eight characters mark a date; both expansions decide date or date-time by this length.
    const char* start;  // floating local time, or a date
    const char* rule;
};

// 44 rules of the kinds calendars hold, each expanded over ten years from 2020.
const Series kSeries[] = {
    {"20200106T090000", "FREQ=DAILY"},
    {"20200106T090000", "FREQ=DAILY;INTERVAL=3"},
    {"20200106T090000", "FREQ=DAILY;COUNT=200"},
    {"20200106T090000", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"},
    {"20200106T090000", "FREQ=DAILY;UNTIL=20231231T000000"},
    {"20200106T100000", "FREQ=WEEKLY"},
    {"20200106T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR"},
    {"20200107T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"},
    {"20200107T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU"},
    {"20200106T100000", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20250101T000000"},
    {"20200106T100000", "FREQ=WEEKLY;COUNT=30"},
    {"20200108T100000", "FREQ=WEEKLY;INTERVAL=3;BYDAY=WE;COUNT=100"},
    {"20200104T100000", "FREQ=WEEKLY;BYDAY=SA,SU"},
    {"20200115T140000", "FREQ=MONTHLY"},
    {"20200131T140000", "FREQ=MONTHLY;BYMONTHDAY=31"},
    {"20200131T140000", "FREQ=MONTHLY;BYMONTHDAY=-1"},
    {"20200101T140000", "FREQ=MONTHLY;BYMONTHDAY=1,15"},
    {"20200106T140000", "FREQ=MONTHLY;BYDAY=1MO"},
    {"20200127T140000", "FREQ=MONTHLY;BYDAY=-1MO"},
    {"20200110T140000", "FREQ=MONTHLY;BYDAY=2FR,4FR"},
    {"20200131T140000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
    {"20200101T140000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
    {"20200113T140000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=2MO"},
    {"20200101T140000", "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=1"},
    {"20200313T140000", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13"},
    {"20200115T140000", "FREQ=MONTHLY;COUNT=24"},
    {"20200110T080000", "FREQ=MONTHLY;BYMONTHDAY=10,20,30;UNTIL=20261231T000000"},
    {"20200101", "FREQ=YEARLY"},
    {"20200229", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"},
    {"20200101T000000", "FREQ=YEARLY;BYMONTH=1,4,7,10;BYMONTHDAY=1"},
    {"20200308T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"},
    {"20201101T020000", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU"},
    {"20200329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"},
    {"20201025T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"},
    {"20201126T120000", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"},
    {"20200101T120000", "FREQ=YEARLY;BYYEARDAY=1,100,200"},
    {"20200106T120000", "FREQ=YEARLY;BYWEEKNO=2;BYDAY=MO"},
    {"20200511T120000", "FREQ=YEARLY;BYWEEKNO=20,40;BYDAY=MO"},
    {"20200105T120000", "FREQ=YEARLY;INTERVAL=2;BYMONTH=1;BYDAY=SU"},
    {"20200101T000000", "FREQ=YEARLY;COUNT=5"},
    {"20200101T090000", "FREQ=HOURLY;INTERVAL=8;COUNT=500"},
    {"20200101T090000", "FREQ=HOURLY;BYHOUR=9,12,17;BYDAY=MO,WE;UNTIL=20210101T000000"},
    {"20200101T090000", "FREQ=MINUTELY;INTERVAL=90;COUNT=300"},
    {"20200101T090000", "FREQ=DAILY;BYHOUR=9,18;BYMINUTE=0,30;UNTIL=20210101T000000"},
};

iCal::CICalendarDateTime ourTime(const std::string& text) {
    iCal::CICalendarDateTime t;
    t.parse(text);
    return t;
}

// The window is 2020-01-01 to 2030-01-01, written in the start's own form: start 20200229 gives
// 20200101 to 20300101.
std::vector<iCal::CICalendarDateTime> ourStarts(const Series& series) {
    iCal::CICalendarRecurrence rule;
    rule.parse(series.rule);
    const bool date = std::strlen(series.start) == 8;
    iCal::CICalendarPeriod period(ourTime(date ? "20200101" : "20200101T000000"),
                                  ourTime(date ? "20300101" : "20300101T000000"));
    std::vector<iCal::CICalendarDateTime> starts;
    // expand fills starts with every instance of the rule that the period admits.
    rule.expand(ourTime(series.start), period, starts);
    return starts;
}

std::vector<std::string> ourInstances(const Series& series) {
    const auto starts = ourStarts(series);
    std::vector<std::string> out;
    out.reserve(starts.size());
    // Instances are compared as text, so both sides must format them the same way to agree.
    for (const auto& t : starts) out.push_back(t.getText());
    return out;
}

// Calls each(t) for every instance before 2030.
template <class Each>
void peerExpand(const Series& series, Each each) {
    // A rule without COUNT or UNTIL gives instances without end, so the loop stops at the first
    // one at or after 2030; the end is excluded, so an instance exactly at 2030-01-01 is left out.
    icalrecurrencetype rule = icalrecurrencetype_from_string(series.rule);
    icaltimetype start = icaltime_from_string(series.start);
    icaltimetype end = icaltime_from_string(std::strlen(series.start) == 8 ? "20300101" : "20300101T000000");
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    // A null time means the iterator has no more instances, as after a COUNT or UNTIL is used up.
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (icaltime_compare(t, end) >= 0) break;
        each(t);
    }
    icalrecur_iterator_free(it);
}

std::vector<std::string> peerInstances(const Series& series) {
    std::vector<std::string> out;
    // The returned text is copied into a std::string at once.
    peerExpand(series, [&](const icaltimetype& t) { out.push_back(icaltime_as_ical_string(t)); });
    return out;
}

// Each rule with our instances: start, rule and the instance texts, tab-separated, one rule a line.
int printInstances() {
    for (const Series& series : kSeries) {
        std::printf("%s\t%s\t", series.start, series.rule);
        const auto instances = ourInstances(series);
        // Instances are separated by single spaces, with none before the first.
        for (std::size_t i = 0; i < instances.size(); ++i) std::printf(i ? " %s" : "%s", instances[i].c_str());
        std::printf("\n");
    }
    return 0;
}

// Agreement is checked before any timing, and a differing rule is reported with both instance
// counts.
int recur(int runs) {
    std::size_t instances = 0;
    int differences = 0;
    for (const Series& series : kSeries) {
        const auto ours = ourInstances(series), theirs = peerInstances(series);
        // The total counts vesk_ical's instances only.
        instances += ours.size();
        if (ours != theirs) {
            ++differences;
            std::cerr << "differ: " << series.start << " " << series.rule << ": " << ours.size() << " vs "
                      << theirs.size() << "\n";
        }
    }
    std::printf("agreement: %zu rules, %zu instances, same instances from both: %s\n", std::size(kSeries), instances,
                differences ? "NO" : "yes");
    std::vector<double> ourT, peerT;
    for (int run = 0; run < runs; ++run) {
        // Neither timed side turns instances into text: ours collects date-times and libical's are
        // gathered into one reused vector.
        ourT.push_back(milliseconds([&] {
            for (const Series& series : kSeries) ourStarts(series);
        }));
        peerT.push_back(milliseconds([&] {
            std::vector<icaltimetype> starts;
            for (const Series& series : kSeries) {
                starts.clear();
                peerExpand(series, [&](const icaltimetype& t) { starts.push_back(t); });
            }
        }));
    }
    // The ratio here is vesk_ical over libical, with no guard for a zero libical time.
    std::printf("%-14s %8.2f ms %7.2f ms %8.3f\n", "recurrence", median(ourT), median(peerT),
                median(ourT) / median(peerT));
    // The exit status reflects agreement only, never the timings.
    return differences ? 1 : 0;
}

}  // namespace

// Each mode needs an exact argument count; a count that does not match falls through to the usage
// text and exit status 2, apart from the 1 that signals disagreement.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check" && argc == 3) return check(argv[2]);
    if (mode == "agree" && argc == 5) return agree(argv[2], argv[3], argv[4]);
    if (mode == "time" && argc == 4) return timeAll(argv[2], std::atoi(argv[3]));
    if (mode == "memory" && argc == 4) return memory(argv[2], argv[3]);
    if (mode == "write" && argc == 3) return writeOurs(argv[2]);
    if (mode == "profile" && argc == 5) return profile(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "instances" && argc == 2) return printInstances();
    if (mode == "recur" && argc == 3) return recur(std::atoi(argv[2]));
    std::fprintf(
        stderr,
        "usage: ical_bench check FILE | agree FILE WRITTEN WHO | time FILE RUNS | memory ours|libical FILE | recur RUNS | "
        "profile ours|libical FILE RUNS | write FILE | instances\n");
    return 2;
}
