#include "LVRUTLCommon/expression/internal/ExprSystemFunctions.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/CommandAndLocalTime.h"
#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace lvrutl::internal {
namespace {

// The names that the asctime form uses, in the order of std::tm's tm_wday and tm_mon. Ours
// rather than the locale's, so that the text reads the same on every machine.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(sizeof(kWeekdays) / sizeof(kWeekdays[0]) == 7, "one name per weekday");
static_assert(sizeof(kMonths) / sizeof(kMonths[0]) == 12, "one name per month");

// Room for any date text the conversion may write: at most 255 bytes and the NUL.
constexpr unsigned int kDateBufferSize = 256;

// The asctime form without its closing line feed.
std::string AsctimeText(const std::tm& local) {
    // The year is widened first: tm_year + 1900 cannot overflow then, whatever the clock says.
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    return FormatLocaleFree("%s %s %2d %02d:%02d:%02d %lld", kWeekdays[local.tm_wday],
                            kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec, year);
}

}  // namespace

bool ExprEvalUnreadClock(const ExprOperation& /*op*/, LVRUTLExprValue* /*result*/) {
    return true;
}

bool ExprEvalTime(const ExprOperation& /*op*/, LVRUTLExprValue* result) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !LocalTimeOf(now, &local)) {
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_SYSTEM_FAILURE, "TIME");
        return false;
    }
    ExprSetText(result, ZURUnicodeString(AsctimeText(local).c_str()));
    return true;
}

bool ExprEvalJulianToDate(const ExprOperation& op, LVRUTLExprValue* result) {
    // Zeroed, so that a conversion that succeeded without writing still leaves a text.
    char buffer[kDateBufferSize] = {};
    if (LVRUTLConversionFunctions::ConvertJulianToDateStr(ExprIntOf(op.a()), buffer,
                                                          kDateBufferSize) < 0) {
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE, "");
        return false;
    }
    ExprSetText(result, ZURUnicodeString(buffer));
    return true;
}

bool ExprEvalDateToJulian(const ExprOperation& op, LVRUTLExprValue* result) {
    const ZURUnicodeString date = ExprTextOf(op.a());
    int julian = 0;
    if (LVRUTLConversionFunctions::ConvertDateStrToJulian(date.ConvertToChar(), &julian) < 0) {
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE,
                        date.ConvertToChar());
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE, "");
        return false;
    }
    ExprSetInt(result, julian);
    return true;
}

bool ExprEvalSystem(const ExprOperation& op, LVRUTLExprValue* result) {
    const ZURUnicodeString command = ExprTextOf(op.a());
    errno = 0;
    const int waitStatus = std::system(command.ConvertToChar());
    if (ExprErrnoReported("SYSTEM"))
        return false;
    ExprSetInt(result, CommandStatusOf(waitStatus));
    return true;
}

}  // namespace lvrutl::internal
