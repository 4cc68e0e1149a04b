#include "support/LibraryLock.h"

namespace ql {

std::recursive_mutex &LibraryLock()
{
    // Never destroyed: the library's unload step, which runs after static
    // destructors at process exit, may still close engines that take it.
    static std::recursive_mutex *lock = new std::recursive_mutex;
    return *lock;
}

} // namespace ql
