/*
 * Publishes the two font resources as one snapshot guarded by a lock, and readers get copies.
 * LoadFonts builds its snapshot before taking the lock, so pointers and sizes change together.
 */
#include "support/FontResources.h"

#include "ql/platform.h"
#include "support/Resources.h"

#include <mutex>

namespace ql {
namespace {

std::mutex &FontLock()
{
    // Allocated and never freed, so the lock stays usable even after static destructors have run.
    static std::mutex *lock = new std::mutex;
    return *lock;
}

// guarded by FontLock()
FontResources &Current()
{
    static FontResources *fonts = new FontResources;
    return *fonts;
}

} // namespace

FontResources Fonts()
{
    std::lock_guard<std::mutex> guard(FontLock());
    return Current();
}

void LoadFonts()
{
    FontResources fonts;
    // The pointers refer into the resource table; a missing resource leaves its pointer null and
    // its size 0.
    if (const ResourceEntry *narrow = FindResource("BINARY", 101)) {
        fonts.font8x16 = narrow->data;
        fonts.size8x16 = narrow->size;
    } else {
        ql_trace("QUOLAN_Decoder: font resource 101 missing");
    }
    if (const ResourceEntry *wide = FindResource("BINARY", 102)) {
        fonts.fontGb2312 = wide->data;
        fonts.sizeGb2312 = wide->size;
    } else {
        ql_trace("QUOLAN_Decoder: font resource 102 missing");
    }
    std::lock_guard<std::mutex> guard(FontLock());
    Current() = fonts;
}

void UnloadFonts()
{
    std::lock_guard<std::mutex> guard(FontLock());
    Current() = FontResources();
}

} // namespace ql
