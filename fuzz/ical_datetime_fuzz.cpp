// Date-time, duration and period parsers and the date-time arithmetic: no input may crash, loop
// or overflow, normalised fields stay in range and texts read back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDuration.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CalendarTables.hpp"

namespace {

// std::abort fires in every build mode, unlike assert, so a failed check always ends the run and
// libFuzzer reports the input as a crash.
void check(bool condition) {
    if (!condition) std::abort();
}

// The checks are bounds only. A day of 31 passes in any month, so this catches fields that
// arithmetic left out of range, not a day too large for its month such as 30 February.
void checkNormalised(const iCal::CICalendarDateTime& v) {
    check(v.getMonth() >= 1 && v.getMonth() <= 12);
    check(v.getDay() >= 1 && v.getDay() <= 31);
    check(v.getHours() >= 0 && v.getHours() < 24);
    check(v.getMinutes() >= 0 && v.getMinutes() < 60);
    check(v.getSeconds() >= 0 && v.getSeconds() < 60);
    check(v.getDayOfWeek() >= 0 && v.getDayOfWeek() <= 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The three texts take bytes from the front of the input in this order, so the integers read
    // below come from what is left. Each text is at most the given number of characters.
    const std::string dateText = input.ConsumeRandomLengthString(24);
    const std::string durationText = input.ConsumeRandomLengthString(32);
    const std::string periodText = input.ConsumeRandomLengthString(48);

    iCal::CICalendarDateTime a;
    if (a.parse(dateText)) {
        iCal::CICalendarDateTime b;
        // Whatever a accepts must be written in a form that parses again, gives the same text and
        // compares equal, so one pass through getText is stable.
        check(b.parse(a.getText()));
        check(b.getText() == a.getText());
        check(b.compare(a) == 0);
    }

    iCal::CICalendarDuration duration;
    // The result of parse is ignored: even after a failed parse, the duration's text must read
    // back to the same total seconds and the same text.
    duration.parse(durationText);
    iCal::CICalendarDuration reread;
    reread.parse(duration.getText());
    check(reread.getTotalSeconds() == duration.getTotalSeconds());
    check(reread.getText() == duration.getText());

    iCal::CICalendarPeriod period;
    // Only the text is compared for periods, again whether or not the first parse succeeded.
    period.parse(periodText);
    iCal::CICalendarPeriod periodAgain;
    periodAgain.parse(period.getText());
    check(periodAgain.getText() == period.getText());

    // Arithmetic on arbitrary fields.
    iCal::CICalendarDateTime v(input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>(),
                               input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>(),
                               input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>());
    // Both flags are set before any arithmetic, so every operation below also runs on date-only
    // and UTC values.
    v.setDateOnly(input.ConsumeBool());
    if (input.ConsumeBool()) v.setUTC(true);
    (void)v.getEpochSeconds();
    (void)v.getDayOfWeek();
    // At most eight operations per input keep one run short, while still letting the effects of
    // successive operations add up.
    const int steps = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < steps; ++i) {
        const int32_t amount = input.ConsumeIntegral<int32_t>();
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                // The unit index ranges from -1 to 8 with an arbitrary 32-bit amount, and the
                // fields must come out normalised whatever the pair.
                v.offsetByUnit(input.ConsumeIntegralInRange(-1, 8), amount);
                checkNormalised(v);
                break;
            case 1:
                v = v.plusDuration(duration);
                checkNormalised(v);
                break;
            case 2:
                v.setDayOfWeekInMonth(amount, input.ConsumeIntegralInRange(-2, 8));
                checkNormalised(v);
                break;
            case 3:
                v.setDayOfWeekInYear(amount, input.ConsumeIntegralInRange(-2, 8));
                checkNormalised(v);
                break;
            case 4:
                v.setWeekNo(amount);
                // A week number of 0 is not checked, but any other amount, negative ones included,
                // must leave the fields normalised.
                if (amount != 0) checkNormalised(v);
                (void)v.getWeekNo();
                break;
            case 5: {
                const bool wasUTC = v.isUTC();  // a UTC value is left as it is
                v.adjustToUTC();
                // Only a value that adjustToUTC actually converted is required to come out
                // normalised.
                if (!wasUTC) checkNormalised(v);
                break;
            }
            default:
                // Nothing checks the result of setDay here. The modulo results keep the sign of
                // amount in C++, so negative arguments reach isDayOfWeekInMonth too: for example,
                // -15 gives -1 and -3.
                v.setDay(amount);
                (void)v.isDayOfWeekInMonth(amount % 7, amount % 6);
                break;
        }
        (void)v.compare(a);
        (void)v.difference(a);
        (void)v.getText();
    }
    // libFuzzer expects 0 for every input it has handled.
    return 0;
}
