#pragma once
// The synchronisation engine's texts that hold Japanese characters or the arrow, as CP932 bytes.
// The UTF-8 originals live in SyncTexts.cpp only.
#include <string>

namespace Orvy {

struct SyncTexts {
    // Shapes of link information that does not add up.
    std::string shapeAnyNone;   // c:d=_:0
    std::string shapeNoneOne;   // c:d=0:1
    std::string shapeNoneMany;  // c:d=0:*
    std::string shapeManyMany;  // c:d=*:*
    // Frames and lines of the run.
    std::string initStart;
    std::string initEnd;
    std::string loginFailed;
    std::string logicStart;
    std::string logicEnd;
    std::string periodFormat;       // start, end
    std::string eventGoneFormat;    // map key
    std::string calendarUpdated;    // link time, time
    std::string bothCybozuNewer;    // link time, time
    std::string bothCalendarNewer;  // link time, time
    std::string cybozuUpdated;      // link time, time
    // Executor lines.
    std::string scheduleNotFoundInPeriod;  // SID
    std::string scheduleFetchFailed;       // SID
    std::string modCalendarToDivided;
    std::string modCybozuToDivided;
    std::string executeModifyCalendar;  // SID, map key
    std::string executeModifyCybozu;    // map key, SID
    std::string eventTypeChanged;       // old, new
    std::string resyncObjectTrace;
    std::string inclusionObjectTrace;
    std::string resultTrace;  // key
    // Conversions.
    std::string tentativeMark;      // UTF-8, for SUMMARY
    std::string timingTrace;        // start, end (groupware to calendar)
    std::string targetTimingTrace;  // start, end (calendar to groupware)
    std::string untilTrace;         // until
};

// Converted on first use, then shared for the rest of the process.
const SyncTexts& syncTexts();

}  // namespace Orvy
