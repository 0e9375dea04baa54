#include "admin/core/ProgressPace.h"

#include <time.h>

namespace cafe::admin {

qint64 steadyMilliseconds()
{
    // The coarse count (a few milliseconds' steps) costs a tenth of the fine one, and a walk asks at every row for
    // a pace of 50 ms.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace cafe::admin
