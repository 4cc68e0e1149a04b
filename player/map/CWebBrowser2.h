// The embedded web browser the map pages run in: a QWebEngineView created once
// as a child of the main window, set up like a kiosk (no context menu, no drop
// target, no dialogs from scripts, no pop-up windows, a private profile that
// keeps nothing on disk) and kept offline: only local files load, plus the
// one tile host when a tile source is set.
//
// Scripts are run in page order: RunScript queues a script without waiting;
// CallFunction waits (running a local event loop) for the function's result.
// Everything here runs on the GUI thread.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>


class QWebEngineProfile;

class QWidget;

namespace orx::player {

class CWebBrowser2 {
public:
    CWebBrowser2();
    ~CWebBrowser2();
    CWebBrowser2(const CWebBrowser2 &) = delete;
    CWebBrowser2 &operator=(const CWebBrowser2 &) = delete;

    // Creates the view the first time (a visible child of `parent` with the
    // control id), then applies its properties. False without a parent.
    bool Create(const QRect &rect, QWidget *parent, int id);
    QWebEngineView *View() const { return m_view; }
    bool IsCreated() const { return m_view != nullptr; }

    // Web addresses pages may reach besides local files: the tile host of
    // `tileTemplate` ("https://host/{z}/{x}/{y}.png"); empty: none.
    void SetTileSource(const QString &tileTemplate);

    bool Navigate(const QUrl &url);
    // Stops the page's own fetches; a page still loading goes on loading.
    void Stop();
    // True from the start of a navigation until it has finished.
    bool IsBusy() const { return m_loading; }
    // True once a page has loaded completely.
    bool HasDocument() const { return m_view && m_loaded; }

    // Queues `code` on the loaded page; script errors are silent. False when
    // there is no view or no document.
    bool RunScript(const QString &code);
    // Calls the global function `name` with the texts as string arguments and
    // waits at most `timeoutMs` for its result. False when there is no
    // document, the name is not a plain identifier, the function is missing,
    // throws, or does not answer in time.
    bool CallFunction(const QString &name, const QStringList &arguments, QVariant *result, int timeoutMs = 2000);

private:
    QPointer<QWebEngineView> m_view;
    // Owned here: the view may also go with its parent window first.
    QWebEngineProfile *m_profile = nullptr;
    QPointer<QWebEnginePage> m_page;
    class RequestFilter;
    RequestFilter *m_filter = nullptr;
    QString m_tileHost;
    bool m_loading = false;
    bool m_loaded = false;
};

} // namespace orx::player
