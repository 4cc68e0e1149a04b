// The player's start-up, in order: the configuration and its language pack,
// one instance per user (a second start shows text 111 and ends), the
// recording file type, then the main window until it closes.
#pragma once

#include "CClientDlg.h"
#include "SingleInstance.h"

#include "orx/common/LanguageX.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orx::player {

class CClientApp {
public:
    // Shows a message box with an OK button (tests replace it).
    std::function<void(const QString &text)> showMessage;

    CClientApp();
    ~CClientApp();

    // Everything up to the shown main window (a QApplication must exist).
    // False when the program should end at once (another player runs).
    bool InitInstance(const QStringList &arguments);
    CClientDlg *MainWindow() const { return m_window.get(); }
    const CLanguageX &Language() const { return m_language; }

    // The program: a QApplication, InitInstance, the event loop.
    static int Run(int argc, char **argv);

private:
    CLanguageX m_language;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<CClientDlg> m_window;
};

} // namespace orx::player
