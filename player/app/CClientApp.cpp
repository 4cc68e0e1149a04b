#include "CClientApp.h"

#include "CClientDlg.h"
#include "FileAssociation.h"
#include "PlayerStyle.h"
#include "SingleInstance.h"

#include "orx/common/ConfigPaths.h"
#include "orx/common/TextIds.h"
#include "orx/common/Xml.h"

#include <QApplication>
#include <QMessageBox>

namespace orx::player {

int CClientApp::Run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORX_Player"));
    QApplication::setOrganizationName(QStringLiteral("ORX"));
    ApplyPlayerStyle(app);

    PlayerStart start;
    start.configFile = EnsureConfigFile();
    XmlExtern config;
    CLanguageX language;
    if (!start.configFile.empty() && config.Open(start.configFile)) language.LoadFromConfig(config, LanguageDir());
    start.settings = ReadPlayerSettings(config);
    start.language = &language;
    for (const QString &argument : QApplication::arguments()) start.arguments.push_back(argument.toStdString());

    SingleInstance instance;
    if (!instance.Acquire()) {
        std::string text;
        language.LoadText(text::kAlreadyRunning, text);
        QMessageBox::information(nullptr, QString(), QString::fromStdString(text), QMessageBox::Ok);
        return 0;
    }
    RegisterPlayerFileType(QApplication::applicationFilePath());

    CClientDlg window(std::move(start));
    window.showMaximized();
    return app.exec();
}

} // namespace orx::player
