/*
 * Implements the embedded browser. Create builds the view, a private profile, a request filter and
 * a page that swallows script dialogs, and it wires the load signals into m_loading and m_loaded.
 * Navigate, RunScript and CallFunction all depend on those flags, so scripts run only once a page
 * has finished loading successfully. The tile host chosen by SetTileSource is kept in m_tileHost
 * and pushed both to the filter, which blocks web requests to any other host, and to the page
 * setting that lets local content reach remote urls. CallFunction wraps the call so the page
 * answers with an [ok, value] pair, and it waits for that pair in a nested event loop.
 */
#include "CWebBrowser2.h"

#include "orx/ui/ControlId.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

namespace orx::player {
namespace {

// A page that never shows a dialog of its own (the browser is silent).
class SilentPage : public QWebEnginePage {
public:
    // The page is given no QObject parent; the destructor deletes it explicitly before the
    // profile.
    SilentPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

protected:
    // Alerts are dropped, confirms and prompts answer as if cancelled, and console output is
    // discarded.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    // Returning null refuses every new window, so links and scripts that try to open one do
    // nothing.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

bool IsIdentifier(const QString &name)
{
    // Accepts a plain script identifier such as "getZoom" or "$x" and refuses "a.b", "f()" and
    // "1x", so the name can be spliced into script text unquoted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

} // namespace

// Lets local content load, and web requests only to the tile host.
class CWebBrowser2::RequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void SetTileHost(const QString &host)
    {
        // This lock pairs with the one in interceptRequest, so the host is never read while it is
        // being replaced.
        QMutexLocker lock(&m_lock);
        m_tileHost = host;
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        // Local schemes pass without taking the lock.
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return;
        QMutexLocker lock(&m_lock);
        const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
        // Everything else is blocked: any other scheme, any web request while no tile host is set,
        // and any request to a different host. The host comparison ignores case.
        if (!(web && !m_tileHost.isEmpty() && url.host().compare(m_tileHost, Qt::CaseInsensitive) == 0))
            info.block(true);
    }

private:
    QMutex m_lock;
    QString m_tileHost; // guarded by m_lock
};

CWebBrowser2::CWebBrowser2() = default;

// The view goes first, then its page, then the profile the page lives in.
CWebBrowser2::~CWebBrowser2()
{
    // m_view and m_page are QPointers, so if the parent window has already destroyed them they
    // read null and delete does nothing. m_filter is a child of the profile and is deleted with
    // it.
    delete m_view;
    delete m_page;
    delete m_profile;
}

bool CWebBrowser2::Create(const QRect &rect, QWidget *parent, int id)
{
    if (!parent) return false;
    // The view and its objects are made only once. Later calls reapply only the id and the
    // settings below; they do not move the existing view to `rect` or to a new parent.
    if (!m_view) {
        m_view = new QWebEngineView(parent);
        // An off-the-record profile of our own: nothing is kept on disk.
        m_profile = new QWebEngineProfile;
        m_filter = new RequestFilter(m_profile);
        m_profile->setUrlRequestInterceptor(m_filter);
        // The page is built on the private profile, so the filter sees every request the page
        // makes.
        m_page = new SilentPage(m_profile, nullptr);
        m_view->setPage(m_page);
        QWebEnginePage *page = m_page;
        // The load signals keep the two flags current. Because the view is the context object, the
        // connections end when the view is destroyed.
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] {
            m_loading = true;
            m_loaded = false;
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            m_loading = false;
            m_loaded = ok;
        });
        m_view->setGeometry(rect);
        m_view->show();
    }
    orx::ui::SetControlId(m_view, id);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAcceptDrops(false);
    m_view->setFocusPolicy(Qt::ClickFocus);
    QWebEngineSettings *settings = m_view->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Local pages may reach remote urls only while a tile host is set; the filter still limits
    // them to that one host.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !m_tileHost.isEmpty());
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    return true;
}

void CWebBrowser2::SetTileSource(const QString &tileTemplate)
{
    const QUrl url(tileTemplate);
    // An empty or unparsable template clears the host, which blocks all web requests. Otherwise
    // the template's host becomes the only web host allowed.
    m_tileHost = tileTemplate.isEmpty() || !url.isValid() ? QString() : url.host();
    // Before Create there is no filter and no view, so only m_tileHost is stored. Create applies
    // the page setting, and Navigate passes the host to the filter.
    if (m_filter) m_filter->SetTileHost(m_tileHost);
    if (m_view)
        m_view->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                                 !m_tileHost.isEmpty());
}

bool CWebBrowser2::Navigate(const QUrl &url)
{
    if (!m_view || url.isEmpty()) return false;
    // The filter's host is refreshed before each load, so a host set before Create is in force for
    // the first page.
    m_filter->SetTileHost(m_tileHost);
    // The flags are set here as well as in loadStarted, so HasDocument is false from this call on,
    // even before the engine signals.
    m_loading = true;
    m_loaded = false;
    m_view->load(url);
    return true;
}

// Stops what the shown page is still fetching (tiles). A page that is itself
// still loading is left to finish: stopping it would leave the map blank
// until the next navigation, with the browser busy for good.
void CWebBrowser2::Stop()
{
    if (m_view && !m_loading) m_view->stop();
}

bool CWebBrowser2::RunScript(const QString &code)
{
    if (!HasDocument()) return false;
    // The code is wrapped in try/catch so that a failing script stays silent; nothing waits for
    // its result.
    m_view->page()->runJavaScript(QStringLiteral("try { %1; } catch (e) {}").arg(code));
    return true;
}

bool CWebBrowser2::CallFunction(const QString &name, const QStringList &arguments, QVariant *result, int timeoutMs)
{
    // HasDocument also checks m_view, so m_view is non-null from here on.
    if (!HasDocument() || !IsIdentifier(name)) return false;
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{argument}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1);
    // The answer is a pair: whether the call succeeded, and its value.
    const QString code = QStringLiteral("(function () { try { if (typeof %1 !== 'function') return [false, null];"
                                        " return [true, %1(%2)]; } catch (e) { return [false, null]; } })()")
                             .arg(name, quoted.join(QLatin1Char(',')));
    struct Answer {
        bool done = false;
        QVariant value;
    };
    // The answer is shared so the callback can still write to it if it fires after a timeout has
    // ended this call. By then loopGuard is null and quit is skipped.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    m_view->page()->runJavaScript(code, [answer, loopGuard](const QVariant &value) {
        answer->done = true;
        answer->value = value;
        if (loopGuard) loopGuard->quit();
    });
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // User input is held back while waiting, but other events, including the one that brings
        // the callback, are handled. The wait lasts at most timeoutMs.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->done) return false;
    const QVariantList pair = answer->value.toList();
    // Any answer that is not a two-element list with a true first element ends here, including the
    // page's own [false, null] for a missing or throwing function.
    if (pair.size() != 2 || !pair[0].toBool()) return false;
    if (result) *result = pair[1];
    return true;
}

} // namespace orx::player
