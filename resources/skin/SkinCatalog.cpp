/*
 * Turns a fixed table of skin pictures into files on disk. BuildCatalog lists each picture as a
 * recipe: its name, logical size, whether it has alpha, and a paint callback that calls into
 * SkinArt. SkinCatalog builds that list once and hands out the same copy afterwards. RenderPicture
 * paints one recipe at a chosen scale. WriteSkin renders every recipe twice, as a 1x BMP and a 2x
 * PNG, then adds a WAV alarm chime built sample by sample. Files whose bytes already match are
 * left as they are.
 */
#include "SkinCatalog.h"

#include "BmpWriter.h"
#include "SkinArt.h"

#include "orx/ui/Palette.h"
#include "orx/ui/SkinSizes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orx::skin {
namespace {

namespace sz = orx::ui::skin;

QSize ToQSize(sz::Size size) { return QSize(size.width, size.height); }

// One row of the button table below; each row becomes three recipes named with the suffixes "1",
// "3" and "4".
struct ButtonSet {
    const char *name;
    sz::Size size;
    ButtonArt art;
};

// Starts from the ButtonArt defaults (glyph shown, no alarm mark, no accent) and sets only the
// glyph, its box side and its stroke width.
ButtonArt Art(Glyph glyph, qreal box, qreal stroke)
{
    ButtonArt art;
    art.glyph = glyph;
    art.glyphBox = box;
    art.stroke = stroke;
    return art;
}

ButtonArt Transport(Glyph glyph) { return Art(glyph, 16, 2); } // one grid unit a pixel: crisp at 1x
ButtonArt Small(Glyph glyph) { return Art(glyph, 14, 2); }
// A smaller box and a thinner stroke, used for Min, Restore and Close.
ButtonArt WindowButton(Glyph glyph) { return Art(glyph, 11, 1.5); }
ButtonArt MenuItem(Glyph glyph) { return Art(glyph, 12, 1.5); }
// Takes the art by value and returns the changed copy, so calls nest, as in
// WithAlarm(Small(Glyph::Prev)).
ButtonArt WithAlarm(ButtonArt art)
{
    art.alarmMark = true;
    return art;
}
// Per ButtonArt, the accent colours the glyph's solid part; of the pin glyph only the centre dot
// is solid.
ButtonArt WithPin(ButtonArt art, QRgb pin)
{
    art.accent = orx::ui::Color(pin);
    return art;
}
// Keeps the default box and stroke but turns the glyph off; used for the "empty" text-button face.
ButtonArt FaceOnly()
{
    ButtonArt art;
    art.hasGlyph = false;
    return art;
}

// Appends exactly three recipes in the order normal, pressed, disabled. All three share one size
// and all have alpha.
void AddButton(std::vector<PictureRecipe> &out, const QString &normal, const QString &pressed,
               const QString &disabled, sz::Size size, const ButtonArt &art)
{
    const std::pair<QString, Variant> variants[] = {
        {normal, Variant::Normal}, {pressed, Variant::Pressed}, {disabled, Variant::Disabled}};
    for (const auto &[name, variant] : variants) {
        // The lambda copies the art, so each recipe owns its drawing data after the local tables
        // are gone. The init-capture "variant = variant" is needed because C++17 lambdas cannot
        // capture a structured binding by name.
        out.push_back({name, ToQSize(size), true, [art, variant = variant](QPainter &p, const QSizeF &s) {
                           PaintButton(p, s, art, variant);
                       }});
    }
}

// Recipes come out in a fixed order: buttons, layout buttons, menu items, lamps, thumbs, spin
// arrows, frame pieces, then the tree strip.
std::vector<PictureRecipe> BuildCatalog()
{
    std::vector<PictureRecipe> out;
    const ButtonSet buttons[] = {
        {"go", sz::kSmallButton, Small(Glyph::Go)},
        {"Stop", sz::kTransportButton, Transport(Glyph::Stop)},
        {"Play", sz::kTransportButton, Transport(Glyph::Play)},
        {"Pause", sz::kTransportButton, Transport(Glyph::Pause)},
        {"Rew", sz::kTransportButton, Transport(Glyph::Rewind)},
        {"Slow", sz::kTransportButton, Transport(Glyph::Slow)},
        {"FF", sz::kTransportButton, Transport(Glyph::Fast)},
        {"PrevAlarm", sz::kSmallButton, WithAlarm(Small(Glyph::Prev))},
        {"NextAlarm", sz::kSmallButton, WithAlarm(Small(Glyph::Next))},
        {"Next", sz::kSmallButton, Small(Glyph::Next)},
        {"Prev", sz::kSmallButton, Small(Glyph::Prev)},
        {"empty", sz::kTextButton, FaceOnly()},
        {"capture", sz::kSmallButton, Small(Glyph::Snapshot)},
        {"Voro", sz::kSmallButton, Small(Glyph::Editor)},
        {"RecordQuery", sz::kSmallButton, Small(Glyph::Query)},
        {"Min", sz::kWindowButton, WindowButton(Glyph::Minimise)},
        {"Restore", sz::kWindowButton, WindowButton(Glyph::Restore)},
        {"Close", sz::kWindowButton, WindowButton(Glyph::Close)},
    };
    for (const ButtonSet &set : buttons) {
        const QString name = QString::fromLatin1(set.name);
        // For example, "Play" yields "Play1", "Play3" and "Play4".
        AddButton(out, name + "1", name + "3", name + "4", set.size, set.art);
    }
    // The window layout buttons are named "1".."5" (normal), "13".."53", "14".."54".
    const Glyph layouts[] = {Glyph::Window1, Glyph::Window2, Glyph::Window3, Glyph::Window4, Glyph::WindowsAll};
    // The layout buttons have no suffix on the normal picture. For i = 0 the names are "1", "13"
    // and "14"; for i = 4 they are "5", "53" and "54" with the WindowsAll glyph. They use the
    // transport glyph box (16, stroke 2) on a small button.
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::number(i + 1);
        AddButton(out, name, name + "3", name + "4", sz::kSmallButton, Art(layouts[i], 16, 2));
    }
    // Menu item pictures (the Window menu uses "1".."5", the Tools menu "Voro1" and "capture1").
    const std::pair<const char *, ButtonArt> menuItems[] = {
        {"Dir", MenuItem(Glyph::Disk)},
        {"Folder", MenuItem(Glyph::Folder)},
        {"File", MenuItem(Glyph::File)},
        {"Exit", MenuItem(Glyph::Exit)},
        {"googlemap", WithPin(MenuItem(Glyph::Pin), 0xFFEA4A3Cu)},
        {"baidumap", WithPin(MenuItem(Glyph::Pin), 0xFF3E7BF0u)},
    };
    // Menu pictures get a single Normal recipe named without any suffix, at the menu item size.
    for (const auto &[name, art] : menuItems) {
        out.push_back({QString::fromLatin1(name), ToQSize(sz::kMenuItem), true,
                       [art = art](QPainter &p, const QSizeF &s) { PaintButton(p, s, art, Variant::Normal); }});
    }
    const std::pair<const char *, Lamp> lamps[] = {{"Left", Lamp::Left}, {"Right", Lamp::Right}, {"Brake", Lamp::Brake}};
    for (const auto &[name, lamp] : lamps) {
        for (bool lit : {true, false}) {
            // Each lamp gives a lit picture and an unlit one, for example "Left_light" and
            // "Left_Unlight", with the capital U kept as spelled.
            out.push_back({QString::fromLatin1(name) + (lit ? "_light" : "_Unlight"), ToQSize(sz::kLamp), true,
                           [lamp = lamp, lit](QPainter &p, const QSizeF &s) { PaintLamp(p, s, lamp, lit); }});
        }
    }
    const std::pair<const char *, Variant> thumbs[] = {
        {"Volume1", Variant::Normal}, {"Volume3", Variant::Pressed}, {"Volume4", Variant::Disabled}};
    for (const auto &[name, variant] : thumbs) {
        out.push_back({QString::fromLatin1(name), ToQSize(sz::kSliderThumb), true,
                       [variant = variant](QPainter &p, const QSizeF &s) { PaintThumb(p, s, variant); }});
    }
    for (bool up : {true, false}) {
        out.push_back({up ? QStringLiteral("SpinUp") : QStringLiteral("SpinDown"), ToQSize(sz::kSpinArrow), true,
                       [up](QPainter &p, const QSizeF &s) { PaintArrow(p, s, up); }});
    }
    // Pieces 145 and 146 share the corner size, and 148 and 149 share the side size. The number
    // itself picks the drawing in PaintFramePiece and forms the name, "Frame144" to "Frame149".
    const std::pair<int, sz::Size> frame[] = {{144, sz::kFrameBottom}, {145, sz::kFrameCorner},
                                              {146, sz::kFrameCorner}, {147, sz::kFrameTopBar},
                                              {148, sz::kFrameSide},   {149, sz::kFrameSide}};
    for (const auto &[piece, size] : frame) {
        out.push_back({QStringLiteral("Frame%1").arg(piece), ToQSize(size), true,
                       [piece = piece](QPainter &p, const QSizeF &s) { PaintFramePiece(p, s, piece); }});
    }
    // This is the only recipe without alpha, so it is painted on white. Its size is one tree image
    // times the image count. The lambda ignores the size it is given and passes a single image's
    // size plus the count to PaintTreeStrip.
    out.push_back({QStringLiteral("Tree131"),
                   QSize(sz::kTreeImage.width * sz::kTreeImageCount, sz::kTreeImage.height), false,
                   [](QPainter &p, const QSizeF &) {
                       PaintTreeStrip(p, QSizeF(sz::kTreeImage.width, sz::kTreeImage.height), sz::kTreeImageCount);
                   }});
    return out;
}

// Encodes into memory rather than a file, so WriteIfChanged can compare the bytes with what is on
// disk.
QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool WriteIfChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile existing(path);
    // The size check comes first, so an existing file is only read when its length matches. A
    // match returns true without writing, which leaves the file untouched.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
        return true;
    // Closes the read handle before the same path is reopened for truncating write.
    existing.close();
    QFile file(path);
    // Fails if the file cannot be opened, if fewer bytes are written than asked, or if the flush
    // fails. The file's error text goes into error when error is given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Appends the lowest `bytes` bytes of value, least significant first. For example, 0x1234 with 2
// appends 0x34 then 0x12.
void PutLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

const std::vector<PictureRecipe> &SkinCatalog()
{
    // The function-local static is built on first use (C++ makes this initialisation thread-safe).
    // Every later call returns the same vector.
    static const std::vector<PictureRecipe> catalog = BuildCatalog();
    return catalog;
}

QImage RenderPicture(const PictureRecipe &recipe, int scale)
{
    // The buffer is the logical size times scale, so a 24 x 24 recipe at scale 2 gives 48 x 48
    // pixels.
    QImage image(recipe.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(recipe.alpha ? Qt::transparent : Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The painter is scaled, so every paint callback works in logical pixels and receives the
        // logical size whatever the scale.
        painter.scale(scale, scale);
        recipe.paint(painter, QSizeF(recipe.size));
    }
    // Runs after the painter's scope has closed, so painting is finished. The premultiplied buffer
    // becomes straight ARGB32 for alpha pictures, or RGB32 for the opaque tree strip.
    return image.convertToFormat(recipe.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QByteArray AlarmSound()
{
    // Two falling tones, each with a soft start and end: 22050 Hz, mono, 16 bits.
    constexpr int kRate = 22050;
    constexpr double kPi = 3.14159265358979323846;
    // The middle entry, with 0 Hz, is a silent gap between the two tones.
    const struct {
        double hz;
        double seconds;
    } tones[] = {{1046.5, 0.18}, {0, 0.05}, {784.0, 0.26}};
    QByteArray samples;
    for (const auto &tone : tones) {
        // Sample count per tone: 0.18 s gives 3969, the 0.05 s gap gives 1102 (truncated from
        // 1102.5), and 0.26 s gives 5733.
        const int count = static_cast<int>(tone.seconds * kRate);
        for (int i = 0; i < count; ++i) {
            double value = 0;
            if (tone.hz > 0) {
                const double t = static_cast<double>(i) / kRate;
                // The attack rises from 0 over the first 0.01 s (about 220 samples). The release
                // falls to 0 over the last 0.06 s (1323 samples). Together they avoid clicks at
                // each tone's edges.
                const double attack = std::min(1.0, i / (0.01 * kRate));
                const double release = std::min(1.0, (count - i) / (0.06 * kRate));
                // The fundamental plus its second harmonic at a quarter of the amplitude, times
                // 0.45. The peak stays at or below 0.45 × 1.25 = 0.5625, so the clamp below never
                // cuts the tone.
                value = 0.45 * attack * release * (std::sin(2 * kPi * tone.hz * t) + 0.25 * std::sin(4 * kPi * tone.hz * t));
            }
            // Scales to signed 16-bit and rounds. The cast to quint16 keeps the two's-complement
            // bits for the little-endian write.
            const auto sample = static_cast<qint16>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
            PutLe(samples, static_cast<quint16>(sample), 2);
        }
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: 4 bytes "WAVE", 8 bytes of fmt chunk
    // header, 16 bytes of fmt body and 8 bytes of data header, which is 36, plus the samples.
    PutLe(wav, 36 + static_cast<quint32>(samples.size()), 4);
    wav.append("WAVEfmt ");
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2); // PCM
    PutLe(wav, 1, 2); // mono
    PutLe(wav, kRate, 4);
    // Byte rate is rate × 1 channel × 2 bytes = 44100. The block align below is 2 bytes and the
    // sample width is 16 bits.
    PutLe(wav, kRate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav.append("data");
    PutLe(wav, static_cast<quint32>(samples.size()), 4);
    wav.append(samples);
    return wav;
}

bool WriteSkin(const QString &folder, QString *error)
{
    QDir dir(folder);
    // mkpath creates the folder and its Audio subfolder in one call. It also succeeds when both
    // already exist.
    if (!dir.mkpath(QStringLiteral("Audio"))) {
        if (error) *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (const PictureRecipe &recipe : SkinCatalog()) {
        // Writing stops at the first failure; files written before it stay on disk. Each recipe is
        // rendered once for the BMP and again at scale 2 for the PNG.
        if (!WriteIfChanged(dir.filePath(recipe.name + ".bmp"), EncodeBmp(RenderPicture(recipe, 1), recipe.alpha), error) ||
            !WriteIfChanged(dir.filePath(recipe.name + "@2x.png"), PngBytes(RenderPicture(recipe, 2)), error))
            return false;
    }
    // The sound's path is relative to the folder, which is why the Audio subfolder was made first.
    return WriteIfChanged(dir.filePath(QString::fromLatin1(kAlarmSoundPath)), AlarmSound(), error);
}

} // namespace orx::skin
