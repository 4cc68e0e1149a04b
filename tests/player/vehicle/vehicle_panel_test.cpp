// The vehicle-data panel as a widget (samples and messages arriving from a
// library thread, the check boxes, the drawn curves, the lamps, the texts, the
// map host) and inside the player's main window playing a generated recording.
#include "CClientApp.h"
#include "CVehiclePanel.h"
#include "PlayTimes.h"

#include "ORX_Common_Function.h"

#include "orx/ui/CStaticEx.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/ControlMessage.h"

#include "gen/recording_writer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace orx::player;
using vehicle::VehicleRecord;

namespace {

// Counts the messages posted to it.
class MessageTarget : public QObject {
public:
    std::map<uint32_t, int> counts;
    CVehiclePanel *panel = nullptr;
    bool event(QEvent *e) override
    {
        if (e->type() != orx::ui::ControlMessageEvent::Type()) return QObject::event(e);
        const auto *m = static_cast<orx::ui::ControlMessageEvent *>(e);
        ++counts[m->Message()];
        if (panel && m->Message() == kMsgVehiclePosition) panel->OnPositionMessage(m->WParam());
        if (panel && m->Message() == kMsgVehicleSignals) panel->OnSignalsMessage(m->WParam());
        return true;
    }
};

class FakeMap : public VehicleMapHost {
public:
    bool ready = false;
    std::vector<VehicleState> shown;
    bool IsMapReady() const override { return ready; }
    void ConvertPosition(double lon, double lat, double &outLon, double &outLat) override
    {
        outLon = lon + 0.25;
        outLat = lat;
    }
    void ShowVehicle(const VehicleState &state) override { shown.push_back(state); }
};

VehicleRecord Record(uint8_t brake = 0, char fix = 'A')
{
    VehicleRecord r;
    r.flags = 0x000F;
    r.gsensor = {0, 0, 0, 0}; // scale 0: X, Y, Z at the bottom
    r.gyro = {128, 1};        // on the zero line
    SetSignals(r, brake, 0);
    r.gps.fix = fix;
    r.gps.speed = 6000;
    vehicle::SetGpsPosition(&r.gps, 22.5, 114.0625);
    r.gps.course = 9000;
    return r;
}

void Feed(VehicleDataReceiver &receiver, const VehicleRecord &r, int times)
{
    uint8_t bytes[vehicle::kMaxRecordSize];
    const size_t size = vehicle::PackVehicleRecord(r, bytes, sizeof bytes);
    // From a thread of its own, as the library calls.
    std::thread library([&] {
        for (int i = 0; i < times; ++i) CVehiclePanel::SideDataCallback(&receiver, bytes, uint32_t(size), 0);
    });
    library.join();
}

bool Near(QRgb a, const QColor &b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
}

// Rows of column x whose pixel has the colour.
QList<int> RowsOf(const QImage &image, int x, const QColor &color)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (Near(image.pixel(x, y), color)) rows << y;
    return rows;
}

} // namespace

class VehiclePanelTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void fortyValidRecordsGiveTenPositionsAndEverySignal()
    {
        MessageTarget target;
        CVehiclePanel panel(&target, 1);
        target.panel = &panel;
        panel.ApplyUnitText(QStringLiteral("mph"));
        FakeMap map;
        panel.SetMapHost(&map);
        map.ready = true;
        Feed(panel.Receiver(), Record(), 40);
        QTRY_COMPARE(target.counts[kMsgVehicleSignals], 40);
        QCOMPARE(target.counts[kMsgVehiclePosition], 10);
        QTRY_COMPARE(panel.Graph().History().Filled(), 40);
        QCOMPARE(map.shown.size(), size_t(10));
        QCOMPARE(panel.SpeedText(), QStringLiteral("37.28"));
        QCOMPARE(panel.UnitText(), QStringLiteral("mph"));
        QCOMPARE(panel.LatText(), QStringLiteral("22.5000000"));
        // Converted by the map: 114.0625 + 0.25.
        QCOMPARE(panel.LonText(), QStringLiteral("114.3125000"));
        QCOMPARE(map.shown.back().direction, 6);
        QCOMPARE(panel.State().updates, uint64_t(10));

        // While the map's page loads the updates are dropped.
        map.ready = false;
        Feed(panel.Receiver(), Record(), 8);
        QTRY_COMPARE(target.counts[kMsgVehiclePosition], 12);
        QCOMPARE(map.shown.size(), size_t(10));

        // An invalid fix empties the position texts.
        map.ready = true;
        Feed(panel.Receiver(), Record(0, 'V'), 4);
        QTRY_COMPARE(target.counts[kMsgVehiclePosition], 12); // an invalid fix posts nothing
        panel.OnPositionMessage(0);
        QCOMPARE(panel.LonText(), QString());
        QCOMPARE(panel.LatText(), QString());
    }

    void clearingEmptiesTheGraphAndResetsTheTexts()
    {
        MessageTarget target;
        CVehiclePanel panel(&target, 0);
        target.panel = &panel;
        QCOMPARE(panel.LonText(), QStringLiteral("0.0"));
        QCOMPARE(panel.UnitText(), QStringLiteral("km/h"));
        Feed(panel.Receiver(), Record(), 8);
        QTRY_COMPARE(panel.Graph().History().Filled(), 8);
        QCOMPARE(panel.SpeedText(), QStringLiteral("60.00"));
        QVERIFY(panel.LonText() != QStringLiteral("0.0"));
        panel.Clear(false);
        QCOMPARE(panel.Graph().History().Filled(), 0);
        QVERIFY(panel.LonText() != QStringLiteral("0.0"));
        // Samples and positions posted before a clear do not come back after it.
        Feed(panel.Receiver(), Record(), 5);
        panel.Clear(true);
        QTRY_COMPARE(target.counts[kMsgVehiclePosition], 3);
        QTest::qWait(50);
        QCOMPARE(panel.Graph().History().Filled(), 0);
        QCOMPARE(panel.LonText(), QStringLiteral("0.0"));
        QCOMPARE(panel.LatText(), QStringLiteral("0.0"));
        QCOMPARE(panel.SpeedText(), QStringLiteral("0.0"));
    }

    void checkBoxesSetTheMaskAndTheCurvesAreDrawnWhereTheyBelong()
    {
        MessageTarget target;
        CVehiclePanel panel(&target, 0);
        panel.resize(330, 240);
        panel.show();
        CDrawFrameRateStatic &graph = panel.Graph();
        Feed(panel.Receiver(), Record(), 110);
        QTRY_COMPARE(graph.History().Filled(), 110);
        QCOMPARE(graph.History().Samples(FrameRateHistory::X).back(), 0);
        QCOMPARE(graph.History().Samples(FrameRateHistory::Gyro).back(), 127);

        const int x = graph.width() / 2;
        QImage image = graph.grab().toImage();
        // The gyro's line lies on the zero line, X, Y and Z along the bottom
        // (Z drawn last, on top).
        const QList<int> gyroRows = RowsOf(image, x, CDrawFrameRateStatic::CurveColor(FrameRateHistory::Gyro));
        QVERIFY(!gyroRows.isEmpty());
        const double zeroLine = 2 + (graph.height() - 4) * (1 - 127 / 255.0);
        QVERIFY2(std::abs(gyroRows.first() - zeroLine) <= 2, qPrintable(QString::number(gyroRows.first())));
        const QList<int> zRows = RowsOf(image, x, CDrawFrameRateStatic::CurveColor(FrameRateHistory::Z));
        QVERIFY(!zRows.isEmpty());
        QVERIFY(zRows.first() >= graph.height() - 5);

        const std::pair<int, unsigned> boxes[] = {{1133, 0xB}, {1134, 0x3}, {1131, 0x2}, {1132, 0x0}};
        for (const auto &[id, mask] : boxes) {
            auto *box = qobject_cast<QCheckBox *>(orx::ui::FindControl(&panel, id));
            QVERIFY(box);
            box->click();
            QCOMPARE(graph.History().Mask(), mask);
        }
        // Nothing visible: no curve colour anywhere in the column.
        image = graph.grab().toImage();
        for (int c = 0; c < FrameRateHistory::CurveCount; ++c)
            QVERIFY(RowsOf(image, x, CDrawFrameRateStatic::CurveColor(FrameRateHistory::Curve(c))).isEmpty());
        // Y back on: now Y shows along the bottom.
        qobject_cast<QCheckBox *>(orx::ui::FindControl(&panel, 1132))->click();
        image = graph.grab().toImage();
        const QList<int> yRows = RowsOf(image, x, CDrawFrameRateStatic::CurveColor(FrameRateHistory::Y));
        QVERIFY(!yRows.isEmpty() && yRows.first() >= graph.height() - 5);
    }

    void lampsLightAndGoOutASecondAfterTheLastRecord()
    {
        MessageTarget target;
        CVehiclePanel panel(&target, 0);
        target.panel = &panel;
        QVERIFY(!panel.Lamp(SignalLamps::Brake).State());
        QCOMPARE(panel.Lamp(SignalLamps::Brake).CurrentPictureName(), QStringLiteral("Brake_Unlight"));
        VehicleRecord r = Record(1);
        SetSignals(r, 1, 3);
        Feed(panel.Receiver(), r, 1);
        QTRY_VERIFY(panel.Lamp(SignalLamps::Brake).State());
        QCOMPARE(panel.Lamp(SignalLamps::Brake).CurrentPictureName(), QStringLiteral("Brake_light"));
        QVERIFY(panel.Lamp(SignalLamps::Left).State() && panel.Lamp(SignalLamps::Right).State());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.Lamp(SignalLamps::Brake).State(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.Lamp(SignalLamps::Left).State(), 3000);
        QVERIFY(!panel.Lamp(SignalLamps::Right).State());
    }

    // The whole window: a generated recording plays, its side data reaches the
    // panel; stop, a new duration and go clear it.
    void theWindowShowsTheRecordedDriveAndClearsIt()
    {
        QVERIFY(m_home.isValid());
        for (const char *dir : {"run", "config", "data", "disk/2024-05-12"}) QDir().mkpath(m_home.filePath(dir));
        QFile::setPermissions(m_home.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toUtf8());
        qputenv("ORX_CONFIG_DIR", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("HOME", m_home.path().toUtf8());
        recgen::RecordingPlan plan;
        plan.path = m_home.filePath("disk/2024-05-12/F08000000c100.asf").toStdString();
        plan.startUnixSeconds = 1715500800;
        plan.durationSeconds = 30;
        plan.audio = false;
        recgen::WriteRecording(plan);

        CClientApp app;
        QVERIFY(app.InitInstance({"ORX_Player", QString::fromStdString(plan.path)}));
        CClientDlg &window = *app.MainWindow();
        CVehiclePanel &panel = window.VehiclePanel();
        // The window loaded the correction table from the data folder.
        float lon = 0, lat = 0;
        QCOMPARE(QLE_Common_Function_UpdateXY(116.377817f, 39.911954f, &lon, &lat), 1);
        QVERIFY(std::abs(lon - 116.384047f) < 2e-5f && std::abs(lat - 39.913345f) < 2e-5f);
        QTRY_VERIFY_WITH_TIMEOUT(window.Controller().IsPlaying(), 10000);
        // Opening the recording stopped playback while the map's page was
        // still loading: the page loads all the same.
        QTRY_VERIFY_WITH_TIMEOUT(window.Map().IsReady(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(panel.State().updates >= 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(panel.Graph().History().Filled() >= 5, 5000);
        // The shown position is the latest record's own (WGS-84 tiles and no
        // conversion service: unconverted).
        const VehicleRecord latest = panel.Receiver().Latest();
        QVERIFY(std::abs(panel.LatText().toDouble() - vehicle::GpsLatitude(latest.gps)) < 0.01);
        QVERIFY(std::abs(panel.LonText().toDouble() - vehicle::GpsLongitude(latest.gps)) < 0.01);

        window.Controller().GoTo(FromSeconds(1715500800 + 10), 1);
        QCOMPARE(panel.Graph().History().Filled(), 0);
        QVERIFY(panel.LonText() != QStringLiteral("0.0")); // go keeps the texts
        QTRY_VERIFY_WITH_TIMEOUT(panel.Graph().History().Filled() >= 3, 10000);

        window.ClearVehicleData(false); // what a new duration from the library does
        QCOMPARE(panel.Graph().History().Filled(), 0);

        window.Controller().Stop();
        QCOMPARE(panel.Graph().History().Filled(), 0);
        QCOMPARE(panel.LonText(), QStringLiteral("0.0"));
        QCOMPARE(panel.LatText(), QStringLiteral("0.0"));
        QCOMPARE(panel.SpeedText(), QStringLiteral("0.0"));
        QTest::qWait(300);
        QCOMPARE(panel.Graph().History().Filled(), 0);
    }
};

// The window's map needs the web engine's shared contexts before the application.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    VehiclePanelTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "vehicle_panel_test.moc"
