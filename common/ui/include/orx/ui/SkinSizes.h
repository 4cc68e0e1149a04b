// The sizes of the skin pictures, in logical pixels. The skin generator draws
// every picture at these sizes (and at twice them, "<name>@2x.png"), and the
// windows lay their controls out with them.
#ifndef ORX_UI_SKINSIZES_H
#define ORX_UI_SKINSIZES_H

namespace orx::ui::skin {

struct Size {
    int width;
    int height;
};

// "Stop", "Play", "Pause", "Rew", "Slow", "FF".
inline constexpr Size kTransportButton{32, 32};
// "1".."5", "go", "Prev", "Next", "PrevAlarm", "NextAlarm", "capture", "Voro", "RecordQuery".
inline constexpr Size kSmallButton{24, 24};
// "empty": the face of the text buttons, stretched horizontally by the button
// (its rounded ends keep their size, see kFaceRadius).
inline constexpr Size kTextButton{64, 22};
// "Min", "Restore", "Close" on the top bar.
inline constexpr Size kWindowButton{22, 18};
// Menu item pictures: "Dir", "Folder", "File", "Exit", "googlemap", "baidumap".
// Menus draw every item picture (also "1".."5", "Voro1", "capture1") at this size.
inline constexpr Size kMenuItem{16, 16};
// Signal lamps: "Left_light", "Left_Unlight", "Right_light", ...
inline constexpr Size kLamp{24, 24};
// "Volume1"/"Volume3"/"Volume4": the volume slider's thumb (normal, dragged, disabled).
inline constexpr Size kSliderThumb{14, 14};
// "SpinUp", "SpinDown": the arrows of spin boxes, date pickers and combo boxes (SkinStyle.h).
inline constexpr Size kSpinArrow{8, 5};
// Height of a slider's channel, drawn in code.
inline constexpr int kSliderGroove = 4;

// Corner radius of every button face; a face drawn wider or taller than its
// picture keeps corners of this size.
inline constexpr int kFaceRadius = 4;

// Frame pieces: "Frame147" top bar (stretched across the full width), "Frame148"
// left and "Frame149" right edge below it (stretched down), "Frame145" bottom-left
// and "Frame146" bottom-right corner, "Frame144" bottom edge (stretched across).
inline constexpr int kTopBarHeight = 28;
inline constexpr int kFrameBorder = 4; // width of the side edges, height of the bottom
inline constexpr Size kFrameTopBar{64, kTopBarHeight};
inline constexpr Size kFrameSide{kFrameBorder, 32};
inline constexpr Size kFrameBottom{32, kFrameBorder};
inline constexpr Size kFrameCorner{kFrameBorder, kFrameBorder};

// "Tree131": the device tree's image list, kTreeImageCount images of kTreeImage
// side by side on white (the mask colour). Indexes: see TreeImage.
inline constexpr Size kTreeImage{16, 16};
inline constexpr int kTreeImageCount = 25;

enum TreeImage {
    kTreeRoot = 0,            // the "device" root
    kTreeDeviceOffline = 1,
    kTreeDeviceOnline = 2,
    kTreeDeviceAlarm1 = 3,    // alarm state 1
    kTreeDeviceAlarm2 = 4,    // alarm state 2
    kTreeChannelIdle = 5,
    kTreeChannelPreview = 6,
    kTreeChannelPlayback = 7,
    kTreeChannelAlarm = 8,    // answering an alarm
    kTreeChannelOffline = 9,
    kTreeFolderClosed = 10,
    kTreeFolderOpen = 11,
    kTreeRecording = 12,
    kTreeAlarmRecording = 13,
    kTreeDownloading = 14,
    kTreeDownloaded = 15,
    kTreeAudio = 16,
    kTreeTalk = 17,
    kTreeGps = 18,
    kTreeSettings = 19,
    kTreeSearch = 20,
    kTreeSnapshot = 21,
    kTreeWarning = 22,
    kTreeError = 23,
    kTreeOk = 24,
};

} // namespace orx::ui::skin

#endif
