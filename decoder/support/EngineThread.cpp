#include "support/EngineThread.h"

namespace ql {

namespace {
thread_local const void *t_engine = nullptr;
thread_local void *t_worker = nullptr;
} // namespace

// Saves the thread's previous marks and restores them on destruction, so marks nest and an inner
// scope leaves the outer engine and worker in place.
EngineThreadMark::EngineThreadMark(const void *engine, void *worker)
    : m_previousEngine(t_engine), m_previousWorker(t_worker)
{
    t_engine = engine;
    t_worker = worker;
}

EngineThreadMark::~EngineThreadMark()
{
    t_engine = m_previousEngine;
    t_worker = m_previousWorker;
}

const void *CurrentEngine() { return t_engine; }
void *CurrentWorker() { return t_worker; }

} // namespace ql
