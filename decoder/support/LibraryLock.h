// The library lock: taken around every call into the ASF reader and around
// creating and destroying every H.264 decoder instance. Never held while calling
// back into the application.
#pragma once

#include <mutex>

namespace ql {

std::recursive_mutex &LibraryLock();

} // namespace ql
