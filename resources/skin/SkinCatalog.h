// Every skin picture the applications load, with its size and drawing, and the
// writer that puts them into a picture folder:
//   <name>.bmp     at the logical size (32-bit with alpha; the tree image list
//                  24-bit on white, its mask colour),
//   <name>@2x.png  at twice the size, for high-density screens,
// plus the alarm sound "Audio/AlarmAudio.wav". Writing is deterministic: the
// same bytes on every run; files whose bytes are already there are not touched.
#ifndef ORX_SKIN_SKINCATALOG_H
#define ORX_SKIN_SKINCATALOG_H

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace orx::skin {

struct PictureRecipe {
    QString name;
    QSize size; // logical pixels
    bool alpha = true;
    std::function<void(QPainter &, const QSizeF &)> paint;
};

const std::vector<PictureRecipe> &SkinCatalog();

// The picture drawn at `scale` times its logical size.
QImage RenderPicture(const PictureRecipe &recipe, int scale);

// The alarm sound's file bytes (a short two-tone chime, 16-bit PCM WAV).
QByteArray AlarmSound();
inline constexpr const char kAlarmSoundPath[] = "Audio/AlarmAudio.wav";

// Writes every picture and the alarm sound into `folder` (created when
// missing). False with `error` set when a file cannot be written.
bool WriteSkin(const QString &folder, QString *error);

} // namespace orx::skin

#endif
