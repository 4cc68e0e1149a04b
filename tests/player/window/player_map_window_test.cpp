// The map in the player's window: created from MapType (7 gives the Google
// page), placed over placeholder 1153 in the right panel, switched from the
// Tools menu (the shown provider changes nothing), cleared by Stop, and the
// provider written to the configuration when the window goes.
#include "CClientDlg.h"
#include "PlayerTexts.h"

#include "../MapTestSupport.h"

#include "orx/common/ConfigPaths.h"
#include "orx/common/Settings.h"
#include "orx/ui/CMyMenu.h"
#include "orx/ui/ControlId.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orx::player;

class PlayerMapWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

    // A configuration file with MapType set to `mapType`.
    std::string ConfigWithMapType(const QString &name, int mapType)
    {
        const QString dir = m_home.filePath(name);
        QDir().mkpath(dir);
        qputenv("ORX_CONFIG_DIR", dir.toUtf8());
        const std::string file = orx::EnsureConfigFile();
        SetConfigValue(file, "system//Parameter//MapType", std::to_string(mapType));
        return file;
    }

    orx::ui::CMyMenu *ToolMenu(CClientDlg &window)
    {
        for (auto *menu : window.findChildren<orx::ui::CMyMenu *>())
            if (menu->ItemByCommand(kCmdGoogleMap)) return menu;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toUtf8());
        qputenv("HOME", m_home.path().toUtf8());
    }

    void mapTypeSevenOpensGoogleAndTheMenuSwitches()
    {
        const std::string config = ConfigWithMapType("seven", 7);
        {
            PlayerStart start;
            start.configFile = config;
            start.settings = orx::LoadPlayerSettings(config);
            start.arguments = {"ORX_Player"};
            CClientDlg window(start);
            window.resize(1280, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            MapView &map = window.Map();
            QCOMPARE(map.MapType(), orx::kMapGoogle);
            QVERIFY(map.PageUrl().contains("gmap/LocalGoogle.html"));
            QTRY_VERIFY_WITH_TIMEOUT(map.Browser().HasDocument(), 30000);
            QCOMPARE(MapPageState(map)["provider"].toString(), QStringLiteral("google"));

            // Over the placeholder at the top of the right panel, above the location.
            QWidget *placeholder = orx::ui::FindControl(&window, 1153);
            QWidget *location = orx::ui::FindControl(&window, 1040);
            QVERIFY(placeholder && location && map.Widget());
            QCOMPARE(orx::ui::ControlId(map.Widget()), kMapBrowserId);
            QTRY_COMPARE(map.Widget()->geometry(),
                         QRect(placeholder->mapTo(&window, QPoint(0, 0)), placeholder->size()));
            QVERIFY(map.Widget()->geometry().bottom() < location->mapTo(&window, QPoint(0, 0)).y());
            QVERIFY(window.rect().contains(map.Widget()->geometry()));

            // A position, then Stop: the track and the car go.
            QVERIFY(window.UpdateVehicle(116.39, 39.90, "12.00", 6));
            QCOMPARE(MapPageState(map)["segments"].toArray().size(), 1);
            window.ClearVehicleData(true);
            QCOMPARE(MapPageState(map)["segments"].toArray().size(), 0);
            QVERIFY(MapPageState(map)["car"].isNull());

            // Tools menu: the shown provider changes nothing; the other one replaces it.
            orx::ui::CMyMenu *tools = ToolMenu(window);
            QVERIFY(tools && tools->ItemByCommand(kCmdBaiduMap));
            QWidget *before = map.Widget();
            emit tools->command(kCmdGoogleMap);
            QCOMPARE(map.MapType(), orx::kMapGoogle);
            QVERIFY(map.Browser().HasDocument()); // not reloaded
            emit tools->command(kCmdBaiduMap);
            QCOMPARE(map.MapType(), orx::kMapBaidu);
            QCOMPARE(map.Widget(), before); // the same browser, another page
            QTRY_VERIFY_WITH_TIMEOUT(map.Browser().HasDocument(), 30000);
            QCOMPARE(MapPageState(map)["provider"].toString(), QStringLiteral("baidu"));
        }
        // Written when the window went.
        QCOMPARE(orx::LoadPlayerSettings(config).MapType, orx::kMapBaidu);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlayerMapWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_map_window_test.moc"
