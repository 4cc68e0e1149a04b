// The map pages in the web engine, driven through the map objects as the
// player drives them: every function the player needs exists and draws, the
// car turns with the direction index, the track read back from the page is
// the positions sent, corrections (library and service) apply, and provider
// switching behaves. Runs offscreen with the pages of the build tree.
#include "MapView.h"

#include "../../TempDir.h"
#include "../MapTestSupport.h"
#include "TlsStub.h"

#include "orx/common/Settings.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QtTest>

#include <cmath>

using namespace orx::player;

namespace {

// ORX_BINARY_DIR is a compile-time path, so the pages come from the build tree and not from an
// installed copy.
const QString kMapFolder = QStringLiteral(ORX_BINARY_DIR "/share/orx/map/");

// Records Pause and Play in the order they are called, and reports playing from a field the test
// sets. This lets SwitchTo's handling of playback be checked.
struct FakePlayback : MapPlayback {
    bool playing = false;
    QStringList calls;
    bool IsPlayingUnpaused() const override { return playing; }
    void Pause() override { calls << "pause"; }
    void Play() override { calls << "play"; }
};

// Moves every position a fixed step, so a corrected track is told apart.
struct ShiftRectifier : PositionRectifier {
    // Always succeeds. For example, 116.39, 39.90 becomes 116.395, 39.898, the values
    // rectifiedPositionsWithGcjTiles expects.
    bool UpdateXY(double lon, double lat, double *outLon, double *outLat) override
    {
        *outLon = lon + 0.005;
        *outLat = lat - 0.002;
        return true;
    }
};

// Starts the script, then runs the event loop until the callback delivers the result, for up to 10
// s. On timeout it warns and returns an invalid QVariant, so the caller's comparison fails instead
// of hanging.
QVariant Eval(QWebEnginePage *page, const QString &code)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(code, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) qWarning("no answer from the page");
    return result;
}

} // namespace

// Each slot drives a real MapView inside one shared top-level window, created in initTestCase and
// deleted in cleanupTestCase.
class MapViewTest : public QObject {
    Q_OBJECT
    QWidget *m_window = nullptr;

    // Creates the view, shows it in the shared window and gives it a 400×300 area, then waits up
    // to 30 s for the page document. A page that never loads only warns, and the later checks then
    // fail.
    std::unique_ptr<MapView> Open(int mapType, MapSettings settings = {})
    {
        auto view = std::make_unique<MapView>(mapType, settings, kMapFolder);
        view->Show(m_window);
        view->Place(QRect(0, 0, 400, 300));
        if (!QTest::qWaitFor([&] { return view->Browser().HasDocument(); }, 30000))
            qWarning("the map page did not load");
        return view;
    }

private slots:
    void initTestCase()
    {
        m_window = new QWidget;
        m_window->resize(640, 480);
        m_window->show();
    }
    void cleanupTestCase() { delete m_window; }

    // Only the kMapGoogle page is expected to define needRectify.
    void everyFunctionTheplayerCallsExists_data()
    {
        QTest::addColumn<int>("mapType");
        QTest::addColumn<bool>("rectify");
        QTest::newRow("google") << orx::kMapGoogle << true;
        QTest::newRow("baidu") << orx::kMapBaidu << false;
    }
    void everyFunctionTheplayerCallsExists()
    {
        QFETCH(int, mapType);
        QFETCH(bool, rectify);
        auto view = Open(mapType);
        QWebEnginePage *page = view->Browser().View()->page();
        // Each name must be defined as a function in the page's global scope. A failure reports
        // the missing name.
        for (const char *name : {"zoomIn", "zoomOut", "addTrackPoint", "clearTrackPoint", "addTrackLine",
                                 "clearTrackLine", "placeCar", "ClearCar", "carCenter", "ReSetCenter", "resize",
                                 "getZoom", "setZoom"})
            QVERIFY2(Eval(page, QStringLiteral("typeof %1").arg(name)).toString() == "function", name);
        QCOMPARE(Eval(page, "typeof needRectify").toString() == "function", rectify);
        // Without tiles: a grid background and a scale, and nothing fetched.
        const QJsonObject state = MapPageState(*view);
        QVERIFY(state["gridTiles"].toInt() > 0);
        QVERIFY(state["scale"].toBool());
        QVERIFY(!state["tiles"].toBool());
        QCOMPARE(state["provider"].toString(), mapType == orx::kMapGoogle ? "google" : "baidu");
    }

    void trackReadBackEqualsPositionsSent()
    {
        auto view = Open(orx::kMapBaidu);
        // The inputs carry seven decimals and the read-back is compared within 1e-6. The third
        // point has both coordinates negative.
        const double route[][2] = {{116.3912345, 39.9071234}, {116.3923456, 39.9082345}, {-73.9856789, -33.4489123}};
        for (const auto &p : route) QVERIFY(view->UpdateVehicle(p[0], p[1], "37.28", 2));
        // A track point goes to the page's separate points list, so the segment still holds
        // exactly the three vehicle positions.
        QVERIFY(view->Map().AddTrackPoint("10.5", "-20.25"));
        const QJsonObject state = MapPageState(*view);
        const QJsonArray segment = state["segments"].toArray()[0].toArray();
        QCOMPARE(segment.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(std::fabs(segment[i].toArray()[0].toDouble() - route[i][0]) < 1e-6);
            QVERIFY(std::fabs(segment[i].toArray()[1].toDouble() - route[i][1]) < 1e-6);
        }
        QCOMPARE(state["points"].toArray()[0].toArray()[0].toDouble(), 10.5);
        QCOMPARE(state["points"].toArray()[0].toArray()[1].toDouble(), -20.25);
        QVERIFY(state["drawnPaths"].toInt() >= 2); // the line and its casing
        // The car stands on the last position sent.
        QCOMPARE(state["car"].toObject()["lon"].toDouble(), segment[2].toArray()[0].toDouble());
        // A new stretch starts when asked; clearing empties the page.
        QVERIFY(view->Map().AddTrackLine("1.0", "2.0", false));
        QCOMPARE(MapPageState(*view)["segments"].toArray().size(), 2);
        // Stopping clears both the track and the car from the page.
        view->OnStopped();
        QCOMPARE(MapPageState(*view)["segments"].toArray().size(), 0);
        QVERIFY(MapPageState(*view)["car"].isNull());
    }

    void carTurnsWithTheDirectionIndex()
    {
        auto view = Open(orx::kMapGoogle);
        for (int index = 0; index < 8; ++index) {
            // The speeds 10.50 to 17.50 all differ, so the label check shows that the text follows
            // each update.
            const QString speed = QString::number(10 + index) + ".50";
            QVERIFY(view->UpdateVehicle(116.39, 39.90 + index * 0.001, speed, index));
            const QJsonObject state = MapPageState(*view);
            // Index i maps to 360 - 45·i degrees, for example index 2 gives 270 and index 7 gives
            // 45. The % makes index 0 give 0 instead of 360.
            const int heading = (360 - index * 45) % 360;
            QCOMPARE(state["carTransform"].toString(), QStringLiteral("rotate(%1deg)").arg(heading));
            QCOMPARE(state["car"].toObject()["direction"].toInt(), index);
            QCOMPARE(state["carText"].toString(), speed);
        }
    }

    void zoomAndFollow()
    {
        auto view = Open(orx::kMapGoogle);
        QCOMPARE(view->Map().SetZoom(10), 10);
        QCOMPARE(view->Map().GetZoom(), 10);
        QVERIFY(view->Map().ZoomIn());
        // ZoomIn returns at once, so QTRY keeps reading the zoom until it reaches 11.
        QTRY_COMPARE(view->Map().GetZoom(), 11);
        QVERIFY(view->Map().ZoomOut());
        QTRY_COMPARE(view->Map().GetZoom(), 10);
        QVERIFY(view->Map().CarCenter(true)); // the page is told "false": no following
        QVERIFY(!MapPageState(*view)["following"].toBool());
        QVERIFY(view->Map().CarCenter(false));
        QVERIFY(MapPageState(*view)["following"].toBool());
        QVERIFY(view->Map().ReSetCenter());
        QVERIFY(view->Map().Resize());
        // Without a page every call fails.
        CGoogleMap detached;
        QCOMPARE(detached.GetZoom(), -1);
        QCOMPARE(detached.SetZoom(3), -1);
        QVERIFY(!detached.NeedRectify());
        QVERIFY(!detached.ZoomIn());
    }

    void textsThatAreNotNumbersAreRefused()
    {
        auto view = Open(orx::kMapGoogle);
        // Texts that could run as script, a number in exponent form and a NaN longitude are all
        // refused before drawing. The segment count of zero then shows that nothing reached the
        // page.
        QVERIFY(!view->Map().AddTrackLine("1);document.body.innerHTML='x'//", "2", true));
        QVERIFY(!view->Map().PlaceCar("1", "2", 0, "alert(1)"));
        QVERIFY(!view->Map().AddTrackPoint("1e3", "2"));
        QVERIFY(!view->UpdateVehicle(NAN, 39.0, "1.00", 0));
        QCOMPARE(MapPageState(*view)["segments"].toArray().size(), 0);
    }

    void needRectifyFollowsTheTileDatum()
    {
        // Only kMapGoogle with gcj02Tiles asks for rectification. kMapBaidu does not, even with
        // the same setting.
        MapSettings gcj;
        gcj.gcj02Tiles = true;
        QVERIFY(Open(orx::kMapGoogle, gcj)->Map().NeedRectify());
        QVERIFY(!Open(orx::kMapGoogle)->Map().NeedRectify());
        QVERIFY(!Open(orx::kMapBaidu, gcj)->Map().NeedRectify());
    }

    void rectifiedPositionsWithGcjTiles()
    {
        MapSettings gcj;
        gcj.gcj02Tiles = true;
        auto view = Open(orx::kMapGoogle, gcj);
        // With ShiftRectifier, the shown strings carry seven decimals: 116.39 + 0.005 gives
        // "116.3950000" and 39.90 - 0.002 gives "39.8980000".
        view->SetRectifier(std::make_unique<ShiftRectifier>());
        MapPosition shown;
        QVERIFY(view->UpdateVehicle(116.39, 39.90, "1.00", 0, &shown));
        QCOMPARE(shown.lon, QStringLiteral("116.3950000"));
        QCOMPARE(shown.lat, QStringLiteral("39.8980000"));
        // Without a rectifier the position stays.
        auto plain = Open(orx::kMapGoogle, gcj);
        QVERIFY(plain->UpdateVehicle(116.39, 39.90, "1.00", 0, &shown));
        QCOMPARE(shown.lon, QStringLiteral("116.3900000"));
    }

    void serviceConvertsOrLeavesThePosition()
    {
        TempDir dir;
        const std::string pem = (dir.path() / "stub.pem").string();
        const std::string converted = "{\"error\":0,\"x\":\"MTE2LjQwMzk=\",\"y\":\"MzkuOTE1Mg==\"}"; // 116.4039, 39.9152
        const std::string refused = "{\"error\":1,\"x\":\"MTE2LjQwMzk=\",\"y\":\"MzkuOTE1Mg==\"}";
        auto view = Open(orx::kMapGoogle); // WGS-84 tiles: no rectification, the service
        MapPosition shown;
        {
            TlsStub stub(pem, HttpAnswer(200, converted));
            // Each block installs a service pointing at its own stub and certificate. The stub is
            // destroyed when the block ends.
            view->Service() = CoordinateService(stub.Endpoint(), pem);
            QVERIFY(view->UpdateVehicle(116.39, 39.90, "1.00", 0, &shown));
            QCOMPARE(shown.lon, QStringLiteral("116.4039000"));
            QCOMPARE(shown.lat, QStringLiteral("39.9152000"));
        }
        {
            TlsStub stub(pem, HttpAnswer(200, refused));
            view->Service() = CoordinateService(stub.Endpoint(), pem);
            // A refused conversion still lets the update succeed; the raw position is drawn.
            QVERIFY(view->UpdateVehicle(116.39, 39.90, "1.00", 0, &shown));
            QCOMPARE(shown.lon, QStringLiteral("116.3900000"));
            QCOMPARE(shown.lat, QStringLiteral("39.9000000"));
        }
    }

    void updatesAreDroppedWhileThePageLoads()
    {
        auto view = Open(orx::kMapGoogle);
        // Navigating again makes the browser busy. An update during that load is refused and not
        // kept, so after the reload the segment holds exactly one point.
        QVERIFY(view->Map().Navigate(view->PageUrl()));
        QVERIFY(view->Browser().IsBusy());
        QVERIFY(!view->UpdateVehicle(116.39, 39.90, "1.00", 0));
        QTRY_VERIFY_WITH_TIMEOUT(view->Browser().HasDocument(), 30000);
        QVERIFY(view->UpdateVehicle(116.39, 39.90, "1.00", 0));
        QCOMPARE(MapPageState(*view)["segments"].toArray()[0].toArray().size(), 1);
    }

    // Playback stopping while the page still loads (the player opens a
    // recording right at start) must not leave the map blank and busy.
    void stopWhileThePageLoadsLetsItFinish()
    {
        // Built by hand rather than with Open, so the view is still loading when it is stopped.
        MapView view(orx::kMapGoogle, {}, kMapFolder);
        view.Show(m_window);
        view.Place(QRect(0, 0, 400, 300));
        QVERIFY(view.IsBusy());
        view.OnStopped();
        // Stopping during the load must not keep the view from becoming ready. After that, a
        // normal update draws its point.
        QTRY_VERIFY_WITH_TIMEOUT(view.IsReady(), 30000);
        QVERIFY(view.UpdateVehicle(116.39, 39.90, "1.00", 0));
        QCOMPARE(MapPageState(view)["segments"].toArray()[0].toArray().size(), 1);
    }

    void mapTypeSevenOpensTheGooglePage()
    {
        // Map type 7 is taken as kMapGoogle and opens its page.
        auto view = Open(7);
        QCOMPARE(view->MapType(), orx::kMapGoogle);
        QVERIFY(view->PageUrl().contains("gmap/LocalGoogle.html"));
        QCOMPARE(MapPageState(*view)["provider"].toString(), QStringLiteral("google"));
    }

    // The page reaches nothing but local files, and the tile host when one is set.
    void onlyTheTileHostIsReachable()
    {
        // A local server counts connections and closes each one at once; nothing is ever served.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
        const QString other = QStringLiteral("http://127.0.0.1:%1/x.png").arg(server.serverPort());
        // Tries both an image load and a fetch, with fetch errors swallowed. It returns true so
        // Eval can confirm the script ran.
        const QString load = QStringLiteral("(function(){ var i = new Image(); i.src = '%1'; "
                                            "fetch('%1').catch(function(){}); return true; })()");
        {
            auto view = Open(orx::kMapGoogle); // no tile source
            QVERIFY(Eval(view->Browser().View()->page(), load.arg(other)).toBool());
            QTest::qWait(1500);
            QCOMPARE(connections, 0);
        }
        MapSettings tiles;
        tiles.tileUrl = QStringLiteral("http://localhost:%1/{z}/{x}/{y}.png").arg(server.serverPort()).toStdString();
        auto view = Open(orx::kMapGoogle, tiles);
        QTRY_VERIFY_WITH_TIMEOUT(connections > 0, 15000); // the tiles are asked for
        QVERIFY(MapPageState(*view)["tiles"].toBool());
        // Waits until a whole second passes with no new connection, so tile loading has settled
        // before the count is taken as a baseline.
        for (int seen = -1; seen != connections;) {
            seen = connections;
            QTest::qWait(1000);
        }
        const int tileConnections = connections;
        QVERIFY(Eval(view->Browser().View()->page(), load.arg(other)).toBool()); // 127.0.0.1 is another host
        QTest::qWait(1500);
        QCOMPARE(connections, tileConnections);
    }

    void switchingProviders()
    {
        auto view = Open(orx::kMapGoogle);
        QVERIFY(view->UpdateVehicle(116.39, 39.90, "1.00", 0));
        FakePlayback playback;
        playback.playing = true;
        // The shown provider: nothing at all, even while playing.
        QVERIFY(!view->SwitchTo(orx::kMapGoogle, playback));
        QVERIFY(!view->SwitchTo(7, playback));
        QVERIFY(playback.calls.isEmpty());
        QCOMPARE(MapPageState(*view)["segments"].toArray().size(), 1);
        // The other one: paused, replaced, resumed.
        QVERIFY(view->SwitchTo(orx::kMapBaidu, playback));
        QCOMPARE(playback.calls, (QStringList{"pause", "play"}));
        QCOMPARE(view->MapType(), orx::kMapBaidu);
        QTRY_VERIFY_WITH_TIMEOUT(view->Browser().HasDocument(), 30000);
        QCOMPARE(MapPageState(*view)["provider"].toString(), QStringLiteral("baidu"));
        QCOMPARE(MapPageState(*view)["segments"].toArray().size(), 0);
        // Not playing: no pause, no play.
        playback.calls.clear();
        playback.playing = false;
        // When nothing is playing, the switch makes no playback calls.
        QVERIFY(view->SwitchTo(orx::kMapGoogle, playback));
        QVERIFY(playback.calls.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the web engine needs shared OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MapViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "map_view_test.moc"
