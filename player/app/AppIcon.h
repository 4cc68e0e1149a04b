// The player's own icon, drawn in the skin's colours: the window icon and the
// picture the desktop shows beside recordings.
#pragma once

#include <QIcon>
#include <QImage>

namespace orx::player {

QImage AppIconImage(int size);
QIcon AppIcon();

} // namespace orx::player
