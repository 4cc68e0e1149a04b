// The skin generator: every picture the windows load exists at both sizes,
// the variants of a button differ, the output is the same on every run, and
// the bitmaps read back as drawn.
#include "BmpWriter.h"
#include "SkinCatalog.h"

#include "orx/ui/SkinSizes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace sz = orx::ui::skin;

namespace {

// Turns the generator's size struct into a QSize, so it can be compared with the size of a loaded
// image.
QSize ToQSize(sz::Size size) { return QSize(size.width, size.height); }

// The pictures the windows ask for by name, with the size each is drawn at.
std::map<QString, QSize> ExpectedPictures()
{
    std::map<QString, QSize> names;
    // Registers the variants base1, base3 and base4 of a button, all at the same size.
    auto variants = [&](const QString &base, sz::Size size) {
        for (const char *digit : {"1", "3", "4"}) names[base + digit] = ToQSize(size);
    };
    for (const char *name : {"Stop", "Play", "Pause", "Rew", "Slow", "FF"}) variants(name, sz::kTransportButton);
    for (const char *name : {"go", "PrevAlarm", "NextAlarm", "Next", "Prev", "capture", "Voro", "RecordQuery"})
        variants(name, sz::kSmallButton);
    variants("empty", sz::kTextButton);
    for (const char *name : {"Min", "Restore", "Close"}) variants(name, sz::kWindowButton);
    // The digit buttons 1 to 5 add no "1" suffix: the plain digit is their first variant, next to
    // digit+3 and digit+4.
    for (int i = 1; i <= 5; ++i) {
        names[QString::number(i)] = ToQSize(sz::kSmallButton);
        names[QString::number(i) + "3"] = ToQSize(sz::kSmallButton);
        names[QString::number(i) + "4"] = ToQSize(sz::kSmallButton);
    }
    for (const char *name : {"Dir", "Folder", "File", "Exit", "googlemap", "baidumap"})
        names[name] = ToQSize(sz::kMenuItem);
    for (const char *name : {"Left_light", "Left_Unlight", "Right_light", "Right_Unlight", "Brake_light", "Brake_Unlight"})
        names[name] = ToQSize(sz::kLamp);
    names["Volume1"] = ToQSize(sz::kSliderThumb);
    names["SpinUp"] = ToQSize(sz::kSpinArrow); // arrows of the skin's style sheet
    names["SpinDown"] = ToQSize(sz::kSpinArrow);
    // The top bar combines the frame's width with a separate height constant.
    names["Frame147"] = QSize(sz::kFrameTopBar.width, sz::kTopBarHeight);
    names["Frame148"] = ToQSize(sz::kFrameSide);
    names["Frame149"] = ToQSize(sz::kFrameSide);
    names["Frame144"] = ToQSize(sz::kFrameBottom);
    names["Frame145"] = ToQSize(sz::kFrameCorner);
    names["Frame146"] = ToQSize(sz::kFrameCorner);
    // The tree picture is a strip of 25 cells of 16 x 16 side by side, 400 x 16 in all.
    names["Tree131"] = QSize(16 * 25, 16);
    return names;
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage ReadImage(const QString &path)
{
    QImage image(path);
    // Forces a ratio of 1, so every image read here carries the same ratio whatever loading gave
    // it.
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

class SkinGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // initTestCase runs once before the tests, so the skin written into m_dir here is shared
        // by every test.
        QVERIFY(m_dir.isValid());
        QString error;
        // WriteSkin signals failure with its return value and fills error, which is printed when
        // the check fails.
        QVERIFY2(orx::skin::WriteSkin(m_dir.path(), &error), qPrintable(error));
    }

    void everyPictureAtBothSizes()
    {
        const QDir dir(m_dir.path());
        for (const auto &[name, size] : ExpectedPictures()) {
            const QImage one = ReadImage(dir.filePath(name + ".bmp"));
            const QImage two = ReadImage(dir.filePath(name + "@2x.png"));
            QVERIFY2(!one.isNull(), qPrintable(name));
            QVERIFY2(!two.isNull(), qPrintable(name));
            QCOMPARE(one.size(), size);
            QCOMPARE(two.size(), size * 2);
        }
        QVERIFY(QFile::exists(dir.filePath(orx::skin::kAlarmSoundPath)));
    }

    void variantsDiffer()
    {
        const QDir dir(m_dir.path());
        // Two names count as different only if both load and the images differ at both sizes; a
        // missing file also returns false, so the check fails then too.
        auto differ = [&](const QString &a, const QString &b) {
            for (const char *suffix : {".bmp", "@2x.png"}) {
                const QImage x = ReadImage(dir.filePath(a + suffix));
                const QImage y = ReadImage(dir.filePath(b + suffix));
                if (x.isNull() || y.isNull() || x == y) return false;
            }
            return true;
        };
        for (const char *base : {"go", "Stop", "Play", "Pause", "Rew", "Slow", "FF", "PrevAlarm", "NextAlarm", "Next",
                                 "Prev", "empty", "capture", "Voro", "RecordQuery", "Min", "Restore", "Close"}) {
            const QString name(base);
            QVERIFY2(differ(name + "1", name + "3"), base);
            QVERIFY2(differ(name + "1", name + "4"), base);
            QVERIFY2(differ(name + "3", name + "4"), base);
        }
        for (int i = 1; i <= 5; ++i) {
            const QString name = QString::number(i);
            QVERIFY(differ(name, name + "3"));
            QVERIFY(differ(name, name + "4"));
        }
        for (const char *lamp : {"Left", "Right", "Brake"})
            QVERIFY2(differ(QString(lamp) + "_light", QString(lamp) + "_Unlight"), lamp);
        // Different ideas get different glyphs.
        QVERIFY(differ("Next1", "NextAlarm1"));
        QVERIFY(differ("1", "2"));
        QVERIFY(differ("Play1", "Slow1"));
        QVERIFY(differ("googlemap", "baidumap"));
    }

    void outputIsDeterministic()
    {
        // A second run into another folder must give the same file names and the same bytes, file
        // by file.
        QTemporaryDir second;
        QString error;
        QVERIFY2(orx::skin::WriteSkin(second.path(), &error), qPrintable(error));
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        // Each expected picture gives at least two files, the .bmp and the @2x.png.
        QVERIFY(files.size() >= static_cast<int>(2 * ExpectedPictures().size()));
        QCOMPARE(QDir(second.path()).entryList(QDir::Files), files);
        for (const QString &file : files)
            QVERIFY2(Bytes(m_dir.filePath(file)) == Bytes(second.filePath(file)), qPrintable(file));
        QCOMPARE(Bytes(second.filePath(orx::skin::kAlarmSoundPath)), Bytes(m_dir.filePath(orx::skin::kAlarmSoundPath)));
    }

    void buildTreeHoldsTheGeneratedPictures()
    {
        // Runs only when ORX_DATA_DIR is set; the Picture folder under it must hold byte-identical
        // copies of the generated files.
        const QByteArray data = qgetenv("ORX_DATA_DIR");
        if (data.isEmpty()) QSKIP("ORX_DATA_DIR not set");
        const QDir staged(QString::fromLocal8Bit(data) + "/Picture");
        for (const auto &entry : ExpectedPictures()) {
            const QString &name = entry.first;
            for (const QString &file : {name + ".bmp", name + "@2x.png"})
                QVERIFY2(Bytes(staged.filePath(file)) == Bytes(m_dir.filePath(file)), qPrintable(file));
        }
    }

    void bitmapsKeepAlphaAndTheTreeUsesItsMaskColour()
    {
        const QDir dir(m_dir.path());
        const QImage play = ReadImage(dir.filePath("Play1.bmp"));
        // The 32-bit Play bitmap keeps transparency: the corner pixel is fully transparent and the
        // pixel at 16, 16 fully opaque.
        QVERIFY(play.hasAlphaChannel());
        QCOMPARE(qAlpha(play.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(play.pixel(16, 16)), 255);
        const QImage tree = ReadImage(dir.filePath("Tree131.bmp"));
        // The tree strip has no alpha and a white background, so each 16-pixel cell must hold at
        // least one pixel that is not white.
        QVERIFY(!tree.hasAlphaChannel());
        QCOMPARE(tree.pixel(0, 0), qRgb(255, 255, 255));
        // Every image of the strip draws something on the white.
        for (int i = 0; i < sz::kTreeImageCount; ++i) {
            bool drawn = false;
            for (int y = 0; y < 16 && !drawn; ++y)
                for (int x = 0; x < 16 && !drawn; ++x) drawn = tree.pixel(16 * i + x, y) != qRgb(255, 255, 255);
            QVERIFY2(drawn, qPrintable(QString::number(i)));
        }
    }

    void bmpRoundTrip_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("alpha");
        // Odd widths test row padding, since BMP rows are padded to multiples of 4 bytes: a 24-bit
        // row of 3 pixels is 9 bytes plus 3 padding bytes, while 4 pixels make 12 bytes and need
        // none.
        QTest::newRow("odd width, 24 bits") << 3 << false;
        QTest::newRow("odd width, 32 bits") << 5 << true;
        QTest::newRow("aligned, 24 bits") << 4 << false;
    }

    void bmpRoundTrip()
    {
        QFETCH(int, width);
        QFETCH(bool, alpha);
        QImage image(width, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 40, y * 70, 200 - x * 30, alpha ? 60 + x * 30 : 255));
        const QByteArray bytes = orx::skin::EncodeBmp(image, alpha);
        QImage back;
        QVERIFY(back.loadFromData(bytes, "BMP"));
        back = back.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), image.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) QCOMPARE(back.pixel(x, y), image.pixel(x, y));
    }

    void alarmSoundIsAValidWave()
    {
        const QByteArray wav = orx::skin::AlarmSound();
        // Checks the standard 44-byte WAV header: RIFF, the file size minus 8 at offset 4, WAVE
        // and fmt at 8, then data at 36 with the data size at 40.
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // Reads a little-endian 32-bit value; each byte passes through quint8 first so that a
        // negative char cannot spread sign bits into the upper bytes.
        auto le32 = [&](int at) {
            return quint32(quint8(wav[at])) | quint32(quint8(wav[at + 1])) << 8 | quint32(quint8(wav[at + 2])) << 16 |
                   quint32(quint8(wav[at + 3])) << 24;
        };
        QCOMPARE(le32(4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(40), quint32(wav.size() - 44));
        QVERIFY(wav.size() > 44 + 22050 / 4);
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // A plain file sits where a folder would have to be, so the path below it cannot be
        // created and WriteSkin must return false with a message.
        const QString blocker = dir.filePath("file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!orx::skin::WriteSkin(blocker + "/Picture", &error));
        QVERIFY(!error.isEmpty());
    }

private:
    // Holds the skin written by initTestCase; QTemporaryDir deletes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(SkinGeneratorTest)
#include "skin_generator_test.moc"
