/*
 * Ties one map object, the browser it drives and the coordinate service together into the view the
 * player shows. Show records the parent and loads the provider's page, Place sizes the browser,
 * and SwitchTo swaps providers while pausing playback around the reload. Each vehicle update
 * checks IsReady and corrects the position, either through the rectifier or through the service.
 * It then formats the position to seven decimals and adds it to the track before moving the car.
 */
#include "MapView.h"

#include "orx/common/Settings.h"
#include "orx/common/Xml.h"

#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineView>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace orx::player {

MapSettings LoadMapSettings(const std::string &configFile)
{
    MapSettings settings;
    XmlExtern config;
    // A missing or unreadable file gives the default settings.
    if (configFile.empty() || !config.Open(configFile)) return settings;
    std::string datum;
    config.GetString(kKeyMapTileUrl, settings.tileUrl, 1024);
    config.GetString(kKeyMapTileDatum, datum);
    config.GetString(kKeyMapConvertUrl, settings.convertEndpoint, 1024);
    // The datum is upper-cased, so "gcj-02" and "Gcj02" both set gcj02Tiles; any other value
    // leaves it false.
    for (char &c : datum) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    settings.gcj02Tiles = datum == "GCJ-02" || datum == "GCJ02";
    return settings;
}

std::unique_ptr<CBaseMap> MakeMap(int mapType)
{
    // Any type that MapTypeFor does not turn into kMapBaidu gets the CGoogleMap provider.
    if (MapTypeFor(mapType) == kMapBaidu) return std::make_unique<CBaiduMap>();
    return std::make_unique<CGoogleMap>();
}

MapView::MapView(int mapType, MapSettings settings, QString mapFolder)
    : m_settings(std::move(settings)), m_folder(std::move(mapFolder)), m_map(MakeMap(mapType)),
      m_service(m_settings.convertEndpoint)
{
    // The tile host is set before any view exists; Create and Navigate apply it later.
    m_browser.SetTileSource(QString::fromStdString(m_settings.tileUrl));
}

MapView::~MapView() = default;

QWidget *MapView::Widget() const
{
    return m_browser.View();
}

QString MapView::PageUrl() const
{
    QUrl url = QUrl::fromLocalFile(m_folder + m_map->PageName());
    QUrlQuery query;
    // The page url carries the tile template and the datum, as in ...?tiles=...&datum=wgs84. The
    // tiles item is left out when no template is set.
    if (!m_settings.tileUrl.empty()) query.addQueryItem(QStringLiteral("tiles"), QString::fromStdString(m_settings.tileUrl));
    query.addQueryItem(QStringLiteral("datum"), m_settings.gcj02Tiles ? QStringLiteral("gcj02") : QStringLiteral("wgs84"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void MapView::Show(QWidget *parent)
{
    m_parent = parent;
    ShowMap();
}

// Attach, create the control small, move it to its place, load the page.
void MapView::ShowMap()
{
    if (!m_parent) return;
    m_map->AttachBrowser(&m_browser);
    // The first Create makes the view at a small fixed rect, and later calls do not move it, so
    // the stored m_rect is applied next.
    m_map->Create(QRect(QPoint(5, 5), QPoint(20, 20)), m_parent, kMapBrowserId);
    if (!m_rect.isEmpty()) Place(m_rect);
    m_map->Navigate(PageUrl());
}

void MapView::Place(const QRect &rect)
{
    m_rect = rect;
    if (QWidget *view = m_browser.View()) {
        view->setGeometry(rect);
        // An empty rect hides the view rather than giving it zero size.
        view->setVisible(!rect.isEmpty());
    }
    // The page is told to resize even when no document is loaded; in that case the script call
    // simply fails.
    m_map->Resize();
}

bool MapView::SwitchTo(int mapType, MapPlayback &playback)
{
    mapType = MapTypeFor(mapType);
    // Switching to the provider already shown does nothing and returns false.
    if (mapType == MapType()) return false;
    const bool wasPlaying = playback.IsPlayingUnpaused();
    if (wasPlaying) playback.Pause();
    // The old page's track and car are cleared and its fetches stopped before the object is
    // replaced. The same browser then loads the new provider's page.
    m_map->ClearTrackLine();
    m_map->ClearCar();
    m_map->Stop();
    m_map = MakeMap(mapType);
    ShowMap();
    if (wasPlaying) playback.Play();
    return true;
}

void MapView::OnStopped()
{
    m_map->ClearTrackLine();
    m_map->ClearCar();
    m_map->Stop();
}

bool MapView::IsBusy() const
{
    // m_updating covers the wait inside Correct, so events handled during that wait see the view
    // as busy.
    return m_updating || m_browser.IsBusy();
}

bool MapView::IsReady() const
{
    return !IsBusy() && m_browser.HasDocument();
}

// NeedRectify waits in a local event loop; a position arriving meanwhile is
// dropped (IsReady is false) like one that arrives while the page loads.
void MapView::Correct(double *lon, double *lat)
{
    m_updating = true;
    const bool rectify = m_map->NeedRectify();
    m_updating = false;
    if (rectify) {
        double x = *lon, y = *lat;
        // The rectifier's result is used only when it reports success with finite values;
        // otherwise the raw position stays.
        if (m_rectifier && m_rectifier->UpdateXY(*lon, *lat, &x, &y) && std::isfinite(x) && std::isfinite(y)) {
            *lon = x;
            *lat = y;
        }
        return;
    }
    double x = *lon, y = *lat;
    // Without rectification the service converts the position instead. On failure, or during its
    // back-off, the position is kept as it is.
    if (m_service.ConvertCoordinates(*lon, *lat, &x, &y, 0, 4)) {
        *lon = x;
        *lat = y;
    }
}

QString MapView::PositionText(double degrees)
{
    char text[32];
    // The sign is written separately and the magnitude gets seven decimals, so -73.12345678
    // becomes "-73.1234568".
    std::snprintf(text, sizeof text, "%s%3.7f", degrees < 0 ? "-" : "", std::fabs(degrees));
    return QString::fromLatin1(text);
}

bool MapView::UpdateVehicle(double lon, double lat, const QString &speedText, int direction, MapPosition *shown)
{
    if (!IsReady()) return false;
    // Non-finite or out-of-range positions are dropped before any correction.
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180.0 || std::fabs(lat) > 90.0) return false;
    Correct(&lon, &lat);
    const MapPosition position{PositionText(lon), PositionText(lat)};
    if (shown) *shown = position;
    ShowPosition(position.lon, position.lat, speedText, direction);
    return true;
}

bool MapView::ShowPosition(const QString &lon, const QString &lat, const QString &speedText, int direction)
{
    // The car is placed only if the track point was accepted; a false from either step means the
    // map did not take the position.
    if (!IsReady() || !m_map->AddTrackLine(lon, lat, true)) return false;
    return m_map->PlaceCar(lon, lat, direction, speedText);
}

} // namespace orx::player
