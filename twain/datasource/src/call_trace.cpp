// The call operation of the source: the framework's dispatch, one trace line per call in the
// driver log (failures always, every call with the debug switch log-all-triple), and, after a scan
// stopped with an error, a few end-of-scan failures turned into successes.
#include "vorlan_ds.h"

#include "driver_log.h"
#include "trace_names.h"

#include "twpp/exceptions.h"

namespace {

// NotDsEvent is the ordinary answer to an event that is not the source's, so it counts as success
// here. XferDone does not: it is traced even without logAllTriple_ and can reach the rewrite.
bool isSuccessLike(Twpp::ReturnCode rc) {
    return rc == Twpp::ReturnCode::Success || rc == Twpp::ReturnCode::NotDsEvent;
}

} // namespace

Twpp::Result vorlan_ds::call(const Twpp::Identity& origin, Twpp::DataGroup dataGroup, Twpp::Dat dat,
                             Twpp::Msg msg, void* data) {
    return traceCall(origin, dataGroup, dat, msg, data);
}

// Dispatches the call, then decides in order whether to trace the result and whether to rewrite
// it. Only a result that is not success-like, returned while scanStatus_ is ScanStopped, goes to
// applyTraceRewrite().
Twpp::Result vorlan_ds::traceCall(const Twpp::Identity& origin, Twpp::DataGroup dataGroup, Twpp::Dat dat,
                                  Twpp::Msg msg, void* data) {
    Twpp::Result result;
    try {
        result = dispatch(origin, dataGroup, dat, msg, data);
    } catch (const Twpp::CapabilityException&) {
        // Only capability exceptions become a failure result here; other exception types pass on
        // to the caller.
        return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
    }
    if (!logAllTriple_ && isSuccessLike(result.returnCode())) return result;
    // Traced before any rewrite, so the line shows what the dispatch really returned; a changed
    // result gets a second line.
    writeTraceLine(dataGroup, dat, msg, data, result);
    if (isSuccessLike(result.returnCode())) return result;
    if (scanStatus_.load() != ScanStopped) return result;
    return applyTraceRewrite(dat, msg, data, result);
}

void vorlan_ds::writeTraceLine(Twpp::DataGroup dataGroup, Twpp::Dat dat, Twpp::Msg msg, const void* data,
                               Twpp::Result result) const {
    using namespace vlds;
    if (!driverLogBound()) return;
    const unsigned long thread = currentThreadId();
    // Read after the dispatch, so a call that changes the state is logged with the state it led
    // to.
    const std::wstring state = stateName(static_cast<std::uint16_t>(this->state()));
    const std::wstring group = dataGroupName(static_cast<std::uint32_t>(dataGroup));
    const std::wstring message = msgName(static_cast<std::uint16_t>(msg));
    const std::wstring rc = returnCodeName(static_cast<std::uint16_t>(result.returnCode()));
    const std::wstring cc = conditionCodeName(static_cast<std::uint16_t>(result.condition()));
    std::wstring line;
    if (dat == Twpp::Dat::Capability && data) {
        // The id is printed in hexadecimal without prefix: 0x1118 appears as "Capability.1118".
        const unsigned cap = static_cast<const TW_CAPABILITY*>(data)->Cap;
        line = formatWide(L"[%lx - %ls]DSEntry(%ls, %ls.%x, %ls) = {%ls, %ls}\r\n", thread, state.c_str(),
                          group.c_str(), L"Capability", cap, message.c_str(), rc.c_str(), cc.c_str());
    } else {
        // A capability call without its record has no id to print: it reads like any other DAT.
        const std::wstring datText = datName(static_cast<std::uint16_t>(dat));
        line = formatWide(L"[%lx - %ls]DSEntry(%ls, %ls, %ls) = {%ls, %ls}\r\n", thread, state.c_str(),
                          group.c_str(), datText.c_str(), message.c_str(), rc.c_str(), cc.c_str());
    }
    logText(kLogTrace, line);
}

// Picks the first matching case and returns the replacement; the record is touched only for
// EndXfer. The caller has already checked that the scan stopped and that the result is not
// success-like.
Twpp::Result vorlan_ds::applyTraceRewrite(Twpp::Dat dat, Twpp::Msg msg, void* data,
                                          Twpp::Result result) const {
    using Twpp::ConditionCode;
    using Twpp::ReturnCode;
    Twpp::Result rewritten = result;
    if (dat == Twpp::Dat::PendingXfers && msg == Twpp::Msg::Reset) {
        // Whatever the condition was, a failed Reset of the pending transfers is reported as done.
        rewritten = Twpp::Result::success();
    } else if (dat == Twpp::Dat::ImageInfo && msg == Twpp::Msg::Get &&
               result.condition() == ConditionCode::SeqError) {
        // Only the return code turns to Success; the condition stays Bummer, so the result differs
        // from Result::success().
        rewritten = Twpp::Result(ConditionCode::Bummer, ReturnCode::Success);
    } else if (dat == Twpp::Dat::PendingXfers && msg == Twpp::Msg::EndXfer &&
               result.condition() == ConditionCode::SeqError) {
        // A count of 0 tells the application that no image is left, which ends its transfer loop.
        // With {SeqError, Failure} from EndXfer, it therefore sees Success and Count 0.
        if (data) static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
        rewritten = Twpp::Result::success();
    } else if (dat != Twpp::Dat::ImageMemXfer &&
               result == Twpp::Result(ConditionCode::Bummer, ReturnCode::XferDone)) {
        // A memory transfer that ends this way has not delivered its strip: that stays a failure.
        rewritten = Twpp::Result(ConditionCode::Bummer, ReturnCode::Success);
    } else {
        // Results outside these cases go back unchanged and without the extra log line.
        return result;
    }
    vlds::logText(
        vlds::kLogTrace,
        vlds::formatWide(L"  modify result to {%ls, %ls}.\r\n",
                         vlds::returnCodeName(static_cast<std::uint16_t>(rewritten.returnCode())).c_str(),
                         vlds::conditionCodeName(static_cast<std::uint16_t>(rewritten.condition())).c_str()));
    return rewritten;
}
