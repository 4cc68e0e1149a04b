/*
 * Holds the player's built-in texts as function-local lookup tables keyed by menu command or
 * control id. Each entry pairs an English and a Chinese UTF-8 literal, and a third table holds
 * English-only default control texts. The public functions look an id up, pick a language through
 * Pick, and return a null QString when the id is absent. Callers can therefore tell a missing
 * entry from an empty text.
 */
#include "PlayerTexts.h"

#include <unordered_map>

namespace orx::player {
namespace {

// Both members point at string literals, so a Text is two pointers and owns nothing.
struct Text {
    const char *english;
    const char *chinese;
};

const std::unordered_map<int, Text> &Menus()
{
    // The table is built once on the first call, and that initialisation is thread-safe in C++11;
    // every later call returns the same map.
    static const std::unordered_map<int, Text> texts = {
        {kCmdDir, {"Dir", "目录"}},
        {kCmdFolder, {"Folder", "文件夹"}},
        {kCmdFile, {"File", "文件"}},
        {kCmdExit, {"Exit", "退出"}},
        {kCmdWindow1, {"Windows 1", "窗口 1"}},
        {kCmdWindow2, {"Windows 2", "窗口 2"}},
        {kCmdWindow3, {"Windows 3", "窗口 3"}},
        {kCmdWindow4, {"Windows 4", "窗口 4"}},
        {kCmdWindowAll, {"Windows 1,2,3,4", "窗口 1,2,3,4"}},
        {kCmdVoro, {"Voro", "Voro 剪辑"}},
        {kCmdCapture, {"Capture", "抓图"}},
        {kCmdGoogleMap, {"google map", "谷歌地图"}},
        {kCmdBaiduMap, {"baidu map", "百度地图"}},
    };
    return texts;
}

const std::unordered_map<int, Text> &ToolTips()
{
    // Keys are control ids of the main window; an id not listed here gets no tooltip, and
    // ToolTipText returns a null string for it.
    static const std::unordered_map<int, Text> texts = {
        {1008, {"Go to the chosen date and time", "跳转到所选日期和时间"}},
        {1009, {"Stop", "停止"}},
        {1010, {"Pause / resume (Space)", "暂停 / 继续（空格）"}},
        {1011, {"Play (Space)", "播放（空格）"}},
        {1012, {"Rewind: X2, X4, X8, X16", "快退：X2、X4、X8、X16"}},
        {1013, {"Fast forward: X2, X4, X8, X16 (+)", "快进：X2、X4、X8、X16（+）"}},
        {1019, {"Slow motion: X2, X4, X8, X16 (-)", "慢放：X2、X4、X8、X16（-）"}},
        {1014, {"Show camera 1 only", "只显示通道 1"}},
        {1015, {"Show camera 2 only", "只显示通道 2"}},
        {1016, {"Show camera 3 only", "只显示通道 3"}},
        {1017, {"Show camera 4 only", "只显示通道 4"}},
        {1018, {"Show all cameras", "显示全部通道"}},
        {1040, {"Current location", "当前位置"}},
        {1041, {"Open a recorder disk (Ctrl+O)", "打开录像盘（Ctrl+O）"}},
        {1043, {"Open one day folder", "打开一个日期文件夹"}},
        {1042, {"Open one recording file", "打开一个录像文件"}},
        {1044, {"Read the location again", "重新读取当前位置"}},
        {1045, {"Copy the chosen recordings to a folder", "把所选录像复制到文件夹"}},
        {1112, {"Playback position", "播放位置"}},
        {1113, {"Speaker volume", "扬声器音量"}},
        {1120, {"Next recording", "下一段录像"}},
        {1121, {"Previous recording", "上一段录像"}},
        {1122, {"Previous alarm recording", "上一段报警录像"}},
        {1123, {"Next alarm recording", "下一段报警录像"}},
        {1135, {"Key frames only; Pause steps one frame", "只播放关键帧；暂停键单帧前进"}},
        {1142, {"Play every listed recording", "播放列表中的全部录像"}},
        {1143, {"Play only the recordings chosen in the list", "只播放列表中选中的录像"}},
        {1224, {"List alarm recordings (choose the alarm types)", "列出报警录像（选择报警类型）"}},
        {1225, {"List normal recordings", "列出普通录像"}},
        {1154, {"Close", "关闭"}},
        {1155, {"Maximise / restore", "最大化 / 还原"}},
        {1156, {"Minimise", "最小化"}},
        {1222, {"Cut a clip in the editor", "在剪辑器中剪辑"}},
        {1226, {"Snapshot of the cameras", "抓拍通道画面"}},
        {1006, {"Time of day to go to", "跳转的时间"}},
        {1252, {"Open a disk, a folder or a file; exit", "打开录像盘、文件夹或文件；退出"}},
        {1253, {"Choose the video windows shown", "选择显示的视频窗口"}},
        {1254, {"Clip editor, snapshot and map", "剪辑器、抓图和地图"}},
        {1007, {"Date to go to", "跳转的日期"}},
    };
    return texts;
}

const std::unordered_map<int, const char *> &DefaultTexts()
{
    // This table has no Chinese column. It holds the dialog's own label texts, which apply until
    // the language pack replaces them.
    static const std::unordered_map<int, const char *> texts = {
        {1041, "..."}, {1042, "File..."},  {1043, "Fold."},    {1044, "Refresh"}, {1045, "Backup"},
        {1135, "IFrame Back"}, {1142, "All Files"}, {1143, "Selectable"}, {1224, "Alarm"}, {1225, "Normal"},
        {1252, "File"}, {1253, "Window"}, {1254, "Tool"},
    };
    return texts;
}

// The literals are UTF-8 in the source, so fromUtf8 decodes the Chinese ones correctly; `chinese`
// true selects the second member.
QString Pick(const Text &text, bool chinese)
{
    return QString::fromUtf8(chinese ? text.chinese : text.english);
}

} // namespace

QString MenuText(int command, bool chinese)
{
    const auto it = Menus().find(command);
    // A command missing from the table yields a null QString rather than a placeholder, so a menu
    // item built from it has no text.
    return it == Menus().end() ? QString() : Pick(it->second, chinese);
}

QString ToolTipText(int controlId, bool chinese)
{
    const auto it = ToolTips().find(controlId);
    return it == ToolTips().end() ? QString() : Pick(it->second, chinese);
}

QString DefaultControlText(int controlId)
{
    const auto it = DefaultTexts().find(controlId);
    // Language is not a parameter here, because the default texts exist only once.
    return it == DefaultTexts().end() ? QString() : QString::fromUtf8(it->second);
}

QString EditorMissingText(bool chinese)
{
    // A temporary Text is built in place so this message goes through the same language choice as
    // the table entries.
    return Pick({"The clip editor (Voro) is not installed beside the player.", "播放器旁没有安装剪辑器（Voro）。"},
                chinese);
}

QString SnapshotResultText(bool ok)
{
    // The same two English words are returned whatever the UI language is.
    return ok ? QStringLiteral("success") : QStringLiteral("fail");
}

} // namespace orx::player
