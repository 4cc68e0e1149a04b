// Which engine the calling thread works for. The engines' own threads (the file
// feeder, the channel decoders' decode threads) mark themselves for as long as
// they run, so an engine can tell without taking any lock whether a call comes
// from one of its threads, that is from an application callback it is making.
#pragma once

namespace ql {

class EngineThreadMark {
public:
    // engine: the object the thread works for; worker: the object running it.
    EngineThreadMark(const void *engine, void *worker);
    ~EngineThreadMark();
    EngineThreadMark(const EngineThreadMark &) = delete;
    EngineThreadMark &operator=(const EngineThreadMark &) = delete;

private:
    const void *m_previousEngine;
    void *m_previousWorker;
};

// Null on threads that are no engine's.
const void *CurrentEngine();
void *CurrentWorker();

} // namespace ql
