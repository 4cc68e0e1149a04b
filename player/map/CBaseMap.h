// The map objects: CBaseMap drives a map page in the embedded browser by
// calling the page's global functions; CGoogleMap and CBaiduMap are its two
// providers. Coordinates go to the page as decimal texts ("-73.1234567"); a
// text that is not a plain decimal number is refused before any script is
// made of it. Each script operation returns whether the script could be run.
// GUI thread only.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace orx::player {

class CWebBrowser2;

// The browser control's id under the main window.
inline constexpr int kMapBrowserId = 10033;
// Waiting for a page function's answer.
inline constexpr int kMapFunctionTimeoutMs = 2000;

class CBaseMap {
public:
    virtual ~CBaseMap();

    virtual bool AttachBrowser(CWebBrowser2 *browser);
    virtual bool Navigate(const QString &url);
    virtual bool Create(const QRect &rect, QWidget *parent, int id);
    virtual bool ZoomIn();
    virtual bool ZoomOut();
    virtual bool AddTrackPoint(const QString &lon, const QString &lat);
    virtual bool ClearTrackPoint();
    virtual bool AddTrackLine(const QString &lon, const QString &lat, bool connect);
    virtual bool ClearTrackLine();
    virtual bool PlaceCar(const QString &lon, const QString &lat, int direction, const QString &text);
    virtual bool ClearCar();
    virtual bool CarCenter(bool flag);
    virtual bool Stop();
    virtual bool ReSetCenter();
    virtual bool Resize();
    virtual bool NeedRectify() = 0;
    virtual int GetZoom();
    virtual int SetZoom(int level);

    // The page of this provider, relative to the map folder.
    virtual QString PageName() const = 0;
    virtual int MapType() const = 0;

    CWebBrowser2 *Browser() const { return m_browser; }

    // Runs `code` on the loaded page.
    bool MapScriptCall(const QString &code);
    // Calls the page function `name` with string arguments and waits for its
    // result as text.
    bool MapFunctionCall(const QString &name, const QStringList &texts, QString *result);

    // A decimal number as the pages take it: optional minus, digits, optional
    // fraction.
    static bool IsDecimalText(const QString &text);

protected:
    CWebBrowser2 *m_browser = nullptr;
};

class CGoogleMap : public CBaseMap {
public:
    // The page's needRectify(); false when the call fails.
    bool NeedRectify() override;
    QString PageName() const override;
    int MapType() const override;
};

class CBaiduMap : public CBaseMap {
public:
    bool NeedRectify() override { return false; }
    QString PageName() const override;
    int MapType() const override;
};

} // namespace orx::player
