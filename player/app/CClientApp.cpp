/*
 * Drives the player's start-up and owns the objects that must live as long as the player: the
 * language pack, the single-instance guard and the main window. Run creates the QApplication
 * first, because InitInstance opens Qt windows. It enters the event loop only when InitInstance
 * succeeds.
 */
#include "CClientApp.h"

#include "FileAssociation.h"
#include "PlayerStyle.h"

#include "orx/common/ConfigPaths.h"
#include "orx/common/TextIds.h"
#include "orx/common/Xml.h"

#include <QApplication>
#include <QMessageBox>

namespace orx::player {

CClientApp::CClientApp()
{
    showMessage = [](const QString &text) { QMessageBox::information(nullptr, QString(), text, QMessageBox::Ok); };
}

CClientApp::~CClientApp() = default;

bool CClientApp::InitInstance(const QStringList &arguments)
{
    PlayerStart start;
    start.configFile = EnsureConfigFile();
    XmlExtern config;
    // Without a readable config the language pack stays unloaded, and the settings are still read
    // from the config object even though it was never opened.
    if (!start.configFile.empty() && config.Open(start.configFile)) m_language.LoadFromConfig(config, LanguageDir());
    start.settings = ReadPlayerSettings(config);
    start.language = &m_language;
    for (const QString &argument : arguments) start.arguments.push_back(argument.toStdString());

    // Kept as a member so the guard stays held for as long as the player runs.
    m_instance = std::make_unique<SingleInstance>();
    if (!m_instance->Acquire()) {
        std::string text;
        m_language.LoadText(text::kAlreadyRunning, text);
        showMessage(QString::fromStdString(text));
        return false;
    }
    RegisterPlayerFileType(QApplication::applicationFilePath());

    m_window = std::make_unique<CClientDlg>(std::move(start));
    m_window->showMaximized();
    return true;
}

int CClientApp::Run(int argc, char **argv)
{
    // This attribute must be set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the map's web engine
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORX_Player"));
    QApplication::setOrganizationName(QStringLiteral("ORX"));
    ApplyPlayerStyle(app);
    CClientApp player;
    // A refused start ends the program with exit code 0.
    if (!player.InitInstance(QApplication::arguments())) return 0;
    return app.exec();
}

} // namespace orx::player
