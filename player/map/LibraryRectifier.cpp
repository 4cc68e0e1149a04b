// The position-correction library behind the map's rectifier interface.
#include "MapView.h"

#include <ORX_Common_Function.h>

namespace orx::player {
namespace {

// Adapts the library's single-precision UpdateXY to PositionRectifier; lon and lat are narrowed to
// float on the way in.
class LibraryRectifier : public PositionRectifier {
public:
    bool UpdateXY(double lon, double lat, double *outLon, double *outLat) override
    {
        float x = 0, y = 0;
        QLE_Common_Function_UpdateXY(static_cast<float>(lon), static_cast<float>(lat), &x, &y);
        *outLon = x;
        *outLat = y;
        // Reports success every time; MapView then checks only that the values are finite.
        return true;
    }
};

} // namespace

std::unique_ptr<PositionRectifier> MakeLibraryRectifier(const std::string &tablePath)
{
    // The library is initialised from the table file on every call.
    QLE_Common_Function_Initialize(tablePath.c_str());
    return std::make_unique<LibraryRectifier>();
}

} // namespace orx::player
