// The process-wide callbacks of live streams: alarms carried in a stream and the
// stream-analysis report. Set through the library's exports, called by the stream
// engines on their own threads.
#pragma once

#include "QUOLAN_Decoder.h"

namespace ql {

struct StreamCallbacks {
    AlarmTransportCallback alarm = nullptr;
    void *alarmUser = nullptr;
    AvAnalysisCallback analysis = nullptr;
    void *analysisUser = nullptr;
};

void SetAlarmCallback(AlarmTransportCallback callback, void *user);
void SetAnalysisCallback(AvAnalysisCallback callback, void *user);
// A consistent copy of both callbacks, for the stream engine to call.
StreamCallbacks GetStreamCallbacks();

} // namespace ql
