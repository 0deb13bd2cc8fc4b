#include "base/running_mark.h"

#include <windows.h>

namespace tavlo {

void HoldRunningMark() {
    static const HANDLE mark = ::CreateMutexW(nullptr, FALSE, kRunningMarkName);
    static_cast<void>(mark);  // held open, never waited on
}

}  // namespace tavlo
