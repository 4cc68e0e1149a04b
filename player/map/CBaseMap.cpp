/*
 * Implements the map objects by turning each operation into a script or function call on the
 * attached browser's page. Every operation first needs a browser from AttachBrowser; without one
 * it returns false, or -1 for the zoom queries. Coordinates and the car's text are checked with
 * IsDecimalText before they are spliced into script text, so only digits, one leading minus and
 * one dot reach the page. Calls that expect no answer go through MapScriptCall, and calls that
 * expect one go through MapFunctionCall, which waits up to kMapFunctionTimeoutMs.
 */
#include "CBaseMap.h"

#include "CWebBrowser2.h"

#include "orx/common/Settings.h"

#include <QRegularExpression>
#include <QVariant>

namespace orx::player {

CBaseMap::~CBaseMap() = default;

bool CBaseMap::IsDecimalText(const QString &text)
{
    // Static so the pattern is compiled once; it allows 1 to 12 digits on each side of the dot, so
    // "1e5", "+3", ".5" and "1." are all refused.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,12})?$"));
    return decimal.match(text).hasMatch();
}

// Stores the pointer even when it is null, which detaches the browser; the result only says
// whether a browser is now attached.
bool CBaseMap::AttachBrowser(CWebBrowser2 *browser)
{
    m_browser = browser;
    return browser != nullptr;
}

bool CBaseMap::Navigate(const QString &url)
{
    if (!m_browser || url.isEmpty()) return false;
    return m_browser->Navigate(QUrl(url));
}

bool CBaseMap::Create(const QRect &rect, QWidget *parent, int id)
{
    // Without an attached browser nothing is created and the result is false.
    return m_browser && m_browser->Create(rect, parent, id);
}

bool CBaseMap::MapScriptCall(const QString &code)
{
    return m_browser && m_browser->RunScript(code);
}

bool CBaseMap::MapFunctionCall(const QString &name, const QStringList &texts, QString *result)
{
    if (!m_browser) return false;
    QVariant value;
    // A page function that is missing, throws or does not answer in time comes back as false here,
    // and `result` is left as it was.
    if (!m_browser->CallFunction(name, texts, &value, kMapFunctionTimeoutMs)) return false;
    // The answer is turned into text with QVariant::toString, so a number such as 12 arrives as
    // "12".
    if (result) *result = value.toString();
    return true;
}

bool CBaseMap::ZoomIn() { return MapScriptCall(QStringLiteral("zoomIn()")); }
bool CBaseMap::ZoomOut() { return MapScriptCall(QStringLiteral("zoomOut()")); }

bool CBaseMap::AddTrackPoint(const QString &lon, const QString &lat)
{
    // Both texts are checked first: "12.5" passes, while "12.5)" fails, so no script is built from
    // it.
    if (!IsDecimalText(lon) || !IsDecimalText(lat)) return false;
    return MapScriptCall(QStringLiteral("addTrackPoint(%1, %2)").arg(lon, lat));
}

bool CBaseMap::ClearTrackPoint() { return MapScriptCall(QStringLiteral("clearTrackPoint()")); }

bool CBaseMap::AddTrackLine(const QString &lon, const QString &lat, bool connect)
{
    if (!IsDecimalText(lon) || !IsDecimalText(lat)) return false;
    // The flag becomes the literal true or false, for example addTrackLine(116.3, 39.9, true).
    return MapScriptCall(QStringLiteral("addTrackLine(%1, %2, %3)")
                             .arg(lon, lat, connect ? QStringLiteral("true") : QStringLiteral("false")));
}

bool CBaseMap::ClearTrackLine() { return MapScriptCall(QStringLiteral("clearTrackLine()")); }

bool CBaseMap::PlaceCar(const QString &lon, const QString &lat, int direction, const QString &text)
{
    // The car's text must also be a plain decimal because it goes into the script unquoted. The
    // first arg fills %1 and %2, the next %3 and the last %4, giving for example placeCar(116.3,
    // 39.9, 90, 42).
    if (!IsDecimalText(lon) || !IsDecimalText(lat) || !IsDecimalText(text)) return false;
    return MapScriptCall(QStringLiteral("placeCar(%1, %2, %3, %4)").arg(lon, lat).arg(direction).arg(text));
}

bool CBaseMap::ClearCar() { return MapScriptCall(QStringLiteral("ClearCar()")); }

// The page's argument is the opposite of the flag.
bool CBaseMap::CarCenter(bool flag)
{
    return MapScriptCall(flag ? QStringLiteral("carCenter(false)") : QStringLiteral("carCenter(true)"));
}

bool CBaseMap::Stop()
{
    // Unlike the script calls, this needs no loaded document, only an attached browser.
    if (!m_browser) return false;
    m_browser->Stop();
    return true;
}

bool CBaseMap::ReSetCenter() { return MapScriptCall(QStringLiteral("ReSetCenter()")); }
bool CBaseMap::Resize() { return MapScriptCall(QStringLiteral("resize()")); }

int CBaseMap::GetZoom()
{
    QString result;
    // -1 stands for any failure: no browser, a failed call, or an answer that is not an integer,
    // such as "12.5".
    if (!MapFunctionCall(QStringLiteral("getZoom"), {}, &result)) return -1;
    bool ok = false;
    const int zoom = result.toInt(&ok);
    return ok ? zoom : -1;
}

int CBaseMap::SetZoom(int level)
{
    QString result;
    // The level is passed as a decimal string argument, and the page's answer is read back the
    // same way as in GetZoom.
    if (!MapFunctionCall(QStringLiteral("setZoom"), {QString::number(level)}, &result)) return -1;
    bool ok = false;
    const int zoom = result.toInt(&ok);
    return ok ? zoom : -1;
}

bool CGoogleMap::NeedRectify()
{
    QVariant value;
    // Only a real boolean true counts; an answer of 1 or "true" from the page gives false.
    return m_browser && m_browser->CallFunction(QStringLiteral("needRectify"), {}, &value, kMapFunctionTimeoutMs) &&
           value.typeId() == QMetaType::Bool && value.toBool();
}

// The name is relative to the folder that MapView puts in front of it when it builds the page url.
QString CGoogleMap::PageName() const { return QStringLiteral("gmap/LocalGoogle.html"); }
int CGoogleMap::MapType() const { return orx::kMapGoogle; }

QString CBaiduMap::PageName() const { return QStringLiteral("bdmap/LocalBaidu.html"); }
int CBaiduMap::MapType() const { return orx::kMapBaidu; }

} // namespace orx::player
