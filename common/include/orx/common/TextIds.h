// Numbers of the language-pack texts the applications show (CLanguageX::LoadText).
//
// This list is the one place the numbers live: every text the applications ask
// for is named here, and a test checks that both packs hold all of them.
// Some numbers serve more than one use; each use has its own name. The clip
// writer's failure boxes are captioned with the editor's error caption, since
// 10204 is the waiting status of a download line.
#ifndef ORX_COMMON_TEXTIDS_H
#define ORX_COMMON_TEXTIDS_H

#include <array>
#include <cstddef>

namespace orx::text {

// X(name, number)
#define ORX_TEXT_IDS(X)                                                                                                \
    /* player */                                                                                                        \
    X(kChoosePath, 102)                                                                                                 \
    X(kNoticeCaption, 103)                                                                                              \
    X(kPlaybackError, 104)                                                                                              \
    X(kSpeedFast, 106)                                                                                                  \
    X(kSpeedBack, 107)                                                                                                  \
    X(kSearchFailed, 109)                                                                                               \
    X(kChooseFolder, 110)                                                                                               \
    X(kAlreadyRunning, 111)                                                                                             \
    X(kPlayerTitle, 113)                                                                                                \
    X(kAlarmListEnabledColumn, 131)                                                                                     \
    X(kAlarmListNameColumn, 132)                                                                                        \
    X(kRecordTypeNormal, 133)                                                                                           \
    X(kAlarmSelectAll, 134)                                                                                             \
    X(kAlarmDialogTitle, 135)                                                                                           \
    X(kAlarmDialogOk, 136)                                                                                              \
    X(kAlarmDialogCancel, 137)                                                                                          \
    X(kRecordTypeAlarm, 138)                                                                                            \
    X(kSpeedUnitAlternative, 139)                                                                                       \
    X(kListYear, 200)                                                                                                   \
    X(kListMonth, 201)                                                                                                  \
    X(kListDay, 202)                                                                                                    \
    X(kListStartTime, 203)                                                                                              \
    X(kListType, 204)                                                                                                   \
    X(kListEndTime, 205)                                                                                                \
    X(kOpenLocationFailed, 60101)                                                                                       \
    /* client: devices, preview, remote playback, download */                                                          \
    X(kErrorCaption, 10001)                                                                                             \
    X(kClientNoticeCaption, 10003)                                                                                      \
    X(kListenFailed, 10028)                                                                                             \
    X(kDeviceFileGone, 10029)                                                                                           \
    X(kDeviceActionRefused, 10031)                                                                                      \
    X(kChannelLabel, 10032)                                                                                             \
    X(kChannelNamePrefix, 10033)                                                                                        \
    X(kSearchRangeReversed, 10200)                                                                                      \
    X(kDownloadNothingChecked, 10202)                                                                                   \
    X(kDownloadWaiting, 10204)                                                                                          \
    X(kDownloadAllComplete, 10205)                                                                                      \
    X(kDownloadDoneEmpty, 10206)                                                                                        \
    X(kDownloadDone, 10207)                                                                                             \
    X(kDeviceAnswered30A, 10250)                                                                                        \
    X(kDeviceAnswered30B, 10251)                                                                                        \
    X(kDeviceAnswered30C, 10252)                                                                                        \
    X(kDeviceAnswered30D, 10253)                                                                                        \
    X(kLiveStartFailed, 10254)                                                                                          \
    X(kAlarmAnswerFailed, 10256)                                                                                        \
    X(kCancelButton, 50505)                                                                                             \
    X(kDownloadFolderTitle, 50526)                                                                                      \
    X(kScanFilesCaption, 51001)                                                                                         \
    X(kScanFilesConfirm, 51002)                                                                                         \
    X(kScanFilesDone, 51003)                                                                                            \
    X(kScanFilesFailed, 51004)                                                                                          \
    /* client: modes, passwords, language */                                                                           \
    X(kWarningCaption, 10002)                                                                                           \
    X(kScreenTooSmall, 10010)                                                                                           \
    X(kLanguageWriteFailed, 10026)                                                                                      \
    X(kWrongOriginalPassword, 10300)                                                                                    \
    X(kPlaceholderPassword, 10301)                                                                                      \
    X(kPasswordCaption, 51108)                                                                                          \
    X(kPasswordStored, 51110)                                                                                           \
    X(kPasswordsDiffer, 51111)                                                                                          \
    X(kWrongPassword, 51115)                                                                                            \
    X(kWrongPasswordCaption, 51117)                                                                                     \
    X(kModeDialogForcedCaption, 51211)                                                                                  \
    X(kModeGroup, 51212)                                                                                                \
    X(kModeDialogCaption, 51220)                                                                                        \
    /* clip editor */                                                                                                   \
    X(kEditorErrorCaption, 10002)                                                                                       \
    X(kSaveResultCaption, 10007)                                                                                        \
    X(kSaveFailed, 10026)                                                                                               \
    X(kNoRecordingAtOut, 10040)                                                                                         \
    X(kInOutOrder, 10041)                                                                                               \
    X(kSaveNeedsPoints, 10043)                                                                                          \
    X(kSaveDone, 10045)                                                                                                 \
    X(kReplaceFile, 10046)                                                                                              \
    X(kPreviewNeedsPoints, 10048)                                                                                       \
    X(kWriterVideoFailed, 10049)                                                                                        \
    X(kWriterAudioFailed, 10050)                                                                                        \
    X(kWriterSideDataFailed, 10051)                                                                                     \
    X(kWriterErrorCaption, 10002)                                                                                       \
    X(kSourceOpenFailed, 51402)                                                                                         \
    X(kJumpOutsideCaption, 51501)                                                                                       \
    X(kJumpOutside, 51502)                                                                                              \
    X(kExitDialogCaption, 52001)                                                                                        \
    X(kExitDialogButton, 52002)                                                                                         \
    X(kPlayCaption, 52112)

// Each X(name, number) entry becomes an inline constexpr int of that name in orx::text, so one
// definition serves every file that includes this header. Names must stay unique, but numbers may
// repeat: kWarningCaption, kEditorErrorCaption and kWriterErrorCaption are all 10002, and
// kLanguageWriteFailed and kSaveFailed are both 10026. Each helper macro is undefined right after
// its expansion, so none of them reaches code that includes the header.
#define ORX_TEXT_ID_CONSTANT(name, number) inline constexpr int name = number;
// Expanding the list once here, and again for the count and for kAllTextIds below, means a new
// text needs only one new X line in ORX_TEXT_IDS. The constants, the count and the table then grow
// together and cannot drift apart.
ORX_TEXT_IDS(ORX_TEXT_ID_CONSTANT)
#undef ORX_TEXT_ID_CONSTANT

// Alarm type t (3 to 45 without 10, 28, 29) is named by text 3000 + t.
inline constexpr int kAlarmTypeBase = 3000;
// No range check is made: any int is added to 3000, so AlarmTypeText(3) is 3003 and
// AlarmTypeText(45) is 3045. Only the types that kAlarmTypeTexts visits are guaranteed a text in
// the packs.
inline constexpr int AlarmTypeText(int alarmType) { return kAlarmTypeBase + alarmType; }

// The 40 alarm-type texts in ascending order (the rows of the alarm-type dialog).
inline constexpr std::array<int, 40> kAlarmTypeTexts = [] {
    // The table starts zero-filled so the lambda is valid in constant evaluation. Its size of 40
    // is the 43 values from 3 to 45 minus the three skipped types. A change to the skip list must
    // change this size too; otherwise the table either runs past its end or keeps trailing zeros.
    std::array<int, 40> ids{};
    // n is the next free slot; after the loop it equals 40, the table size.
    size_t n = 0;
    // With t rising, the order is ascending. t = 3 to 9 fills slots 0 to 6 (3003 to 3009). t = 11
    // to 27 fills slots 7 to 23 (3011 to 3027). t = 30 to 45 fills slots 24 to 39 (3030 to 3045).
    for (int t = 3; t <= 45; ++t)
        if (t != 10 && t != 28 && t != 29) ids[n++] = AlarmTypeText(t);
    // The lambda is called at once in a constexpr initializer, so the whole table is computed at
    // compile time.
    return ids;
}();

// This helper turns every entry into "+1", so the expansion below reads "0 +1 +1 ...", with one
// term per X line. Entries that repeat a number count once each, so the total is 82, not the
// number of distinct values.
#define ORX_TEXT_ID_COUNT(name, number) +1
// The count comes from the same list as the constants, so adding or removing an X line updates it
// with no other edit. It sizes kAllTextIds below.
inline constexpr size_t kNamedTextCount = 0 ORX_TEXT_IDS(ORX_TEXT_ID_COUNT);
#undef ORX_TEXT_ID_COUNT

// Every number above, named ones first, then the alarm types.
inline constexpr std::array<int, kNamedTextCount + kAlarmTypeTexts.size()> kAllTextIds = [] {
    // The size is the 82 named entries plus the 40 alarm-type texts, 122 slots. A longer
    // ORX_TEXT_IDS grows the array on its own.
    std::array<int, kNamedTextCount + kAlarmTypeTexts.size()> ids{};
    // n walks the slots from 0 and ends at 122 once both loops are done, so every slot is filled
    // exactly once.
    size_t n = 0;
// Each entry becomes a store of its number into the next slot, in list order. So ids[0] is 102
// (kChoosePath) and ids[81] is 52112 (kPlayCaption).
#define ORX_TEXT_ID_ENTRY(name, number) ids[n++] = number;
    ORX_TEXT_IDS(ORX_TEXT_ID_ENTRY)
#undef ORX_TEXT_ID_ENTRY
    for (int id : kAlarmTypeTexts) ids[n++] = id;
    // Repeated numbers are kept as they are: 10002 appears three times and 10026 twice. Any check
    // that walks kAllTextIds therefore meets those numbers more than once.
    return ids;
}();

} // namespace orx::text

#endif
