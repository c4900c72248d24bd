// The high-resolution clock and the local time.
#include "service_support.h"

#include <ctime>
#include <sys/time.h>

namespace {

// The counter counts nanoseconds of the monotonic clock.
constexpr double kTicksPerSecond = 1e9;

} // namespace

// A tick is one nanosecond of a monotonic clock with an unspecified starting point, so one reading
// says nothing by itself; subtract two readings with VLBase_GetIntervalSeconds. On failure *ticks
// keeps its old value.
extern "C" VLBASE_API int VLBase_GetTickCount(uint64_t* ticks) {
    if (!ticks) return VL_INVALID_ARG;
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return VL_FAILURE;
    *ticks = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_GetIntervalSeconds(uint64_t start, uint64_t end, double* seconds) {
    // The subtraction below is unsigned, so an end before the start would wrap to a huge interval.
    // Equal ticks are valid and give 0.
    if (!seconds || end < start) return VL_INVALID_ARG;
    *seconds = static_cast<double>(end - start) / kTicksPerSecond;
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_GetLocalTime(VLTimeInfo* time) {
    if (!time) return VL_INVALID_ARG;
    timeval now{};
    // One reading supplies both the calendar fields and the milliseconds, so they belong to the
    // same instant.
    gettimeofday(&now, nullptr);
    tm local{};
    if (!localtime_r(&now.tv_sec, &local)) return VL_FAILURE;
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and 1.
    time->year = static_cast<uint16_t>(local.tm_year + 1900);
    time->month = static_cast<uint16_t>(local.tm_mon + 1);
    time->day = static_cast<uint16_t>(local.tm_mday);
    time->dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time->hour = static_cast<uint16_t>(local.tm_hour);
    time->minute = static_cast<uint16_t>(local.tm_min);
    time->second = static_cast<uint16_t>(local.tm_sec);
    // The division cuts off, so 999999 microseconds give 999, not 1000.
    time->milliseconds = static_cast<uint16_t>(now.tv_usec / 1000);
    return VL_OK;
}
