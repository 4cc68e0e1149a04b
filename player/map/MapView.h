// The main window's map: one map object of the chosen provider in one
// embedded browser, placed over a placeholder of the window. It turns each
// position of the vehicle into a track point and the car, corrects positions
// into the map's coordinates first, and switches providers while playing.
// GUI thread only.
#pragma once

#include "CBaseMap.h"
#include "CWebBrowser2.h"
#include "CoordinateService.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class QWidget;

namespace orx::player {

// Keys of the map in ORX_Player.xml.
inline constexpr const char kKeyMapTileUrl[] = "system//Map//TileUrl";
inline constexpr const char kKeyMapTileDatum[] = "system//Map//TileDatum";
inline constexpr const char kKeyMapConvertUrl[] = "system//Map//ConvertUrl";

struct MapSettings {
    std::string tileUrl;          // "https://host/{z}/{x}/{y}.png"; empty: the grid
    bool gcj02Tiles = false;      // TileDatum "GCJ-02"; otherwise WGS-84
    std::string convertEndpoint;  // "https://host[:port]"; empty: no conversion
};
MapSettings LoadMapSettings(const std::string &configFile);

// Position correction of the GCJ-02 tiles; the map uses positions unchanged
// without one.
class PositionRectifier {
public:
    virtual ~PositionRectifier() = default;
    virtual bool UpdateXY(double lon, double lat, double *outLon, double *outLat) = 0;
};
// The one of the position-correction library when the player is built with
// it; null otherwise.
std::unique_ptr<PositionRectifier> MakeLibraryRectifier(const std::string &tablePath);

// What a provider switch needs of playback.
class MapPlayback {
public:
    virtual ~MapPlayback() = default;
    virtual bool IsPlayingUnpaused() const = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
};

// The texts of a shown position ("-73.1234567").
struct MapPosition {
    QString lon, lat;
};

class MapView {
public:
    // `mapFolder`: the folder holding gmap/ and bdmap/ (ends in '/').
    MapView(int mapType, MapSettings settings, QString mapFolder);
    ~MapView();

    // Creates the browser under `parent` and loads the provider's page.
    void Show(QWidget *parent);
    // Moves the browser into `rect` and lets the page lay itself out again.
    void Place(const QRect &rect);
    QWidget *Widget() const;

    int MapType() const { return m_map ? m_map->MapType() : 0; }
    CBaseMap &Map() { return *m_map; }
    CWebBrowser2 &Browser() { return m_browser; }
    CoordinateService &Service() { return m_service; }
    void SetRectifier(std::unique_ptr<PositionRectifier> rectifier) { m_rectifier = std::move(rectifier); }
    QString PageUrl() const;

    // Tools menu: a provider other than the shown one replaces it; false when
    // nothing changed.
    bool SwitchTo(int mapType, MapPlayback &playback);
    // Playback stopped: the track and the car go.
    void OnStopped();

    // True while the page loads or a correction waits for it: a position
    // arriving now is dropped.
    bool IsBusy() const;
    // Whether a position can be drawn now: not busy and the page has loaded.
    bool IsReady() const;
    // Draws a position already corrected, as texts ("-73.1234567"): the track
    // line grows, and the car follows when that worked.
    bool ShowPosition(const QString &lon, const QString &lat, const QString &speedText, int direction);
    // One position of the vehicle (degrees, east and north positive). Dropped
    // (false) while the page loads. Otherwise corrected into the map's
    // coordinates, drawn, and its texts returned in `shown`.
    bool UpdateVehicle(double lon, double lat, const QString &speedText, int direction, MapPosition *shown = nullptr);
    // The correction step alone.
    void Correct(double *lon, double *lat);

    static QString PositionText(double degrees);

private:
    void ShowMap();

    MapSettings m_settings;
    QString m_folder;
    CWebBrowser2 m_browser;
    std::unique_ptr<CBaseMap> m_map;
    CoordinateService m_service;
    std::unique_ptr<PositionRectifier> m_rectifier;
    QPointer<QWidget> m_parent;
    QRect m_rect;
    bool m_updating = false;
};

std::unique_ptr<CBaseMap> MakeMap(int mapType);

} // namespace orx::player
