#pragma once
// The groupware client's Japanese texts, as CP932 bytes. The UTF-8 originals live in ApiTexts.cpp.
#include <string>

namespace Orvy {
namespace API {

// The lines of one groupware operation's call frame.
struct OperationTexts {
    std::string begin;
    std::string end;
    std::string success;
    std::string failure;             // one %s: the answer's error message
    std::string failureByException;  // %s: the exception's message, %d: its code
};

struct ApiTexts {
    // Schedule XML and its log lines.
    std::string badMemberType;
    std::string badMemberNode;
    std::string arrowPairFormat;  // "%s → %s"
    std::string conditionTraceFormat;
    std::string exclusiveTraceFormat;
    std::string datetimeTraceFormat;
    std::string dateTraceFormat;
    // Requests and responses.
    std::string badApiKind;
    std::string responseParseFailed;
    // Users.
    std::string userRowMissingFormat;    // one %d
    std::string userStatusUpdateFormat;  // one %d
    // Local CGI session.
    std::string cgiNameMissing;
    std::string cgiResponseMissing;
    // Sending.
    std::string accessFailedFormat;        // %d, %s, %s
    std::string errorResponseFormat;       // %d
    std::string statusUpdateFailedFormat;  // %d
    std::string noticeFailedFormat;        // %d
    std::string noticeBeforeInit;
    std::string noAdministratorFormat;  // %d
    std::string noticeSubject;
    std::string noticeBody;
    // Operations.
    OperationTexts user;
    OperationTexts schedules;
    OperationTexts add;
    OperationTexts modify;
    OperationTexts remove;
    OperationTexts leave;
    OperationTexts message;
    OperationTexts systemProfile;
    std::string schedulesFromCache;
    std::string systemProfileFromCache;
    std::string periodTraceFormat;  // "=> %s → %s"
    std::string addOutsidePeriod;
    std::string modifyOutsidePeriod;
    std::string removeOutsidePeriod;
    std::string removePartOutsidePeriod;
    std::string leaveOutsidePeriod;
};

// Converted on first use, then shared for the rest of the process.
const ApiTexts& apiTexts();

}  // namespace API
}  // namespace Orvy
