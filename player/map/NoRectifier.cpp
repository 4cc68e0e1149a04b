// Built without the position-correction library: positions stay as they are.
#include "MapView.h"

namespace orx::player {

std::unique_ptr<PositionRectifier> MakeLibraryRectifier(const std::string &)
{
    return nullptr;
}

} // namespace orx::player
