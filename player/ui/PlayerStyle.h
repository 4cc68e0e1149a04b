// The look of every window of the player, dialogs and message boxes included:
// one style and a palette from the skin's colours.
#pragma once

class QApplication;

namespace orx::player {

void ApplyPlayerStyle(QApplication &app);

} // namespace orx::player
