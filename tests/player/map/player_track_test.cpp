// The player drawing the drive of the generated demo disk on its map: the
// track read back from the page is the recorded positions (WGS-84 tiles) or
// their GCJ-02 correction by the position-correction library (GCJ-02 tiles),
// point for point and in the order recorded. The recorded positions come from
// `orx csv`, which reads the files on its own, apart from playback.
#include "CClientApp.h"

#include "../MapTestSupport.h"

#include "ORX_Common_Function.h"

#include "orx/common/ConfigPaths.h"

#include "gen/demo_disk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace orx::player;

namespace {

struct Position {
    double lon = 0, lat = 0;
};

std::vector<Position> TrackOf(const QJsonObject &state)
{
    std::vector<Position> track;
    for (const QJsonValue &segment : state["segments"].toArray())
        for (const QJsonValue &point : segment.toArray())
            track.push_back({point.toArray()[0].toDouble(), point.toArray()[1].toDouble()});
    return track;
}

// "time,latitude,longitude,..." rows of `orx csv`.
std::vector<Position> ReadCsv(const QString &path)
{
    QFile file(path);
    std::vector<Position> rows;
    if (!file.open(QIODevice::ReadOnly)) return rows;
    file.readLine(); // the header
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().split(',');
        if (fields.size() > 2) rows.push_back({fields[2].toDouble(), fields[1].toDouble()});
    }
    return rows;
}

} // namespace

class PlayerTrackTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_disk;
    std::vector<Position> m_recorded;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_disk = m_dir.filePath("disk");
        recgen::DemoDiskOptions options;
        options.days = 1;
        options.channels = 2;
        options.minutes = 0.5;
        options.periodsPerDay = 1;
        options.smallPictures = true;
        options.audio = false;
        recgen::WriteDemoDisk(m_disk.toStdString(), options);

        QProcess orx;
        orx.start(QStringLiteral(ORX_TOOL), {"csv", m_disk, "-o", m_dir.filePath("track.csv")});
        QVERIFY(orx.waitForFinished(60000));
        QCOMPARE(orx.exitCode(), 0);
        m_recorded = ReadCsv(m_dir.filePath("track.csv"));
        QVERIFY(m_recorded.size() > 100);
    }

    void trackOnThePageIsTheRecordedDrive_data()
    {
        QTest::addColumn<QString>("datum");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("WGS-84 tiles") << "WGS-84" << 1e-6;
        // The correction library takes and gives single precision: one step of
        // a float is 7.6e-6 degree at these longitudes.
        QTest::newRow("GCJ-02 tiles") << "GCJ-02" << 2e-5;
    }
    void trackOnThePageIsTheRecordedDrive()
    {
        QFETCH(QString, datum);
        QFETCH(double, tolerance);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        for (const char *dir : {"run", "config", "data"}) QDir().mkpath(home.filePath(dir));
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.filePath("run").toUtf8());
        qputenv("ORX_CONFIG_DIR", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("HOME", home.path().toUtf8());
        const std::string config = orx::EnsureConfigFile();
        QVERIFY(SetConfigValue(config, "system//Parameter//MapType", "1"));
        QVERIFY(SetConfigValue(config, "system//Map//TileDatum", datum.toStdString()));

        CClientApp app;
        QVERIFY(app.InitInstance({"ORX_Player"}));
        CClientDlg &window = *app.MainWindow();
        window.OpenChosen(OpenMode::Directory, m_disk);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Controller().IsOpening(), 60000);
        window.Controller().Play();
        QTRY_VERIFY_WITH_TIMEOUT(window.Controller().IsPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TrackOf(MapPageState(window.Map())).size() >= 8, 30000);
        window.Controller().Pause();
        const QJsonObject state = MapPageState(window.Map());
        QCOMPARE(state["datum"].toString(), datum == "GCJ-02" ? QStringLiteral("gcj02") : QStringLiteral("wgs84"));
        const std::vector<Position> track = TrackOf(state);

        const bool gcj = datum == "GCJ-02";
        std::vector<Position> expected;
        for (const Position &raw : m_recorded) {
            Position p = raw;
            if (gcj) {
                float lon = 0, lat = 0;
                QCOMPARE(QLE_Common_Function_UpdateXY(float(raw.lon), float(raw.lat), &lon, &lat), 1);
                p = {lon, lat};
            }
            expected.push_back(p);
        }
        // Every point is a recorded position, in the order recorded.
        size_t next = 0;
        for (const Position &point : track) {
            size_t k = next;
            while (k < expected.size() && (std::fabs(point.lon - expected[k].lon) > tolerance ||
                                           std::fabs(point.lat - expected[k].lat) > tolerance))
                ++k;
            QVERIFY2(k < expected.size(), qPrintable(QStringLiteral("%1, %2 is not a recorded position after #%3")
                                                         .arg(point.lon, 0, 'f', 7)
                                                         .arg(point.lat, 0, 'f', 7)
                                                         .arg(next)));
            next = k;
            // The correction moved it by its offset in Shenzhen (about 500 m);
            // unchanged with WGS-84 tiles.
            const double moved = std::hypot(point.lon - m_recorded[k].lon, point.lat - m_recorded[k].lat);
            QVERIFY(gcj ? moved > 1e-3 : moved <= std::sqrt(2.0) * tolerance);
        }
        // The car stands on the last point.
        QCOMPARE(state["car"].toObject()["lon"].toDouble(), track.back().lon);
        QCOMPARE(state["car"].toObject()["lat"].toDouble(), track.back().lat);
        window.Controller().Stop();
        QTRY_VERIFY_WITH_TIMEOUT(TrackOf(MapPageState(window.Map())).empty(), 5000);
    }
};

// The window's map needs the web engine's shared contexts before the application.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlayerTrackTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "player_track_test.moc"
