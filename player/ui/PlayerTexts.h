// Texts of the player's own resources in both languages: the menus (the
// English or the Chinese menu resource, chosen by IsChineseUi) and the
// tooltips and default control texts.
#pragma once

#include <QString>

namespace orx::player {

// Command ids of the menus.
enum MenuCommand {
    kCmdDir = 32802,
    kCmdFolder = 32803,
    kCmdFile = 32804,
    kCmdExit = 32810,
    kCmdWindow1 = 32811,
    kCmdWindow2 = 32812,
    kCmdWindow3 = 32813,
    kCmdWindow4 = 32814,
    kCmdWindowAll = 32815,
    kCmdVoro = 32842,
    kCmdCapture = 32843,
    kCmdGoogleMap = 32847,
    kCmdBaiduMap = 32848,
};

// The menu item text of a command.
QString MenuText(int command, bool chinese);
// The tooltip of a control of the main window; empty for controls without one.
QString ToolTipText(int controlId, bool chinese);
// A control's text before the language pack sets it (the dialog's own text).
QString DefaultControlText(int controlId);
// Texts of the player beyond the pack.
QString EditorMissingText(bool chinese);
QString SnapshotResultText(bool ok); // "success" / "fail", as the player always said

} // namespace orx::player
