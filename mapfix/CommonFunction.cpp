// The exported calls: argument checks and the one process-wide table.
#include "ORX_Common_Function.h"

#include "Gcj02.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

// The loaded table, replaced as a whole by each initialisation.
std::mutex g_lock;
std::shared_ptr<const orx::mapfix::Gcj02Params> g_table; // guarded by g_lock

std::shared_ptr<const orx::mapfix::Gcj02Params> CurrentTable()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_table;
}

void SetTable(std::shared_ptr<const orx::mapfix::Gcj02Params> table)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_table = std::move(table);
}

} // namespace

extern "C" int QLE_Common_Function_Initialize(const char *path)
{
    SetTable(nullptr);
    if (!path) return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return 0;
    std::ostringstream text;
    text << file.rdbuf();
    // The table is a few hundred bytes; anything large is not one.
    if (text.str().size() > 64 * 1024) return 0;
    const auto params = orx::mapfix::ParseGcj02Params(text.str());
    if (!params) return 0;
    SetTable(std::make_shared<const orx::mapfix::Gcj02Params>(*params));
    return 1;
}

extern "C" int QLE_Common_Function_UpdateXY(float lon, float lat, float *outLon, float *outLat)
{
    if (!outLon || !outLat) return 0;
    const auto table = CurrentTable();
    double x = lon, y = lat;
    if (table) orx::mapfix::WgsToGcj(*table, x, y);
    *outLon = static_cast<float>(x);
    *outLat = static_cast<float>(y);
    return table ? 1 : 0;
}
