// The main window's map: created from MapType over placeholder 1153, placed
// again whenever the window is laid out, switched from the Tools menu, fed
// one position of the vehicle at a time and cleared when playback stops.
#include "CClientDlg.h"

#include "orx/common/ConfigPaths.h"

namespace orx::player {
namespace {

// A provider switch pauses what plays and resumes it afterwards.
class ControllerPlayback : public MapPlayback {
public:
    explicit ControllerPlayback(PlaybackController &controller) : m_controller(controller) {}
    bool IsPlayingUnpaused() const override { return m_controller.IsPlaying() && !m_controller.IsPaused(); }
    void Pause() override { m_controller.Pause(); }
    void Play() override { m_controller.Play(); }

private:
    PlaybackController &m_controller;
};

} // namespace

// The vehicle panel's positions go to whichever map is shown. A position
// arriving while the page loads (or while a correction waits for the page) is
// dropped, texts included. A page that failed to load is not busy: positions
// are then shown in the texts, uncorrected unless the service converts them.
class CClientDlg::VehicleOnMap : public VehicleMapHost {
public:
    explicit VehicleOnMap(std::unique_ptr<MapView> &map) : m_map(map) {}
    bool IsMapReady() const override { return !m_map || !m_map->IsBusy(); }
    void ConvertPosition(double lon, double lat, double &outLon, double &outLat) override
    {
        outLon = lon;
        outLat = lat;
        if (m_map) m_map->Correct(&outLon, &outLat);
    }
    void ShowVehicle(const VehicleState &state) override
    {
        if (m_map)
            m_map->ShowPosition(QString::fromStdString(state.lonText), QString::fromStdString(state.latText),
                                QString::fromStdString(state.speedText), state.direction);
    }

private:
    std::unique_ptr<MapView> &m_map;
};

void CClientDlg::CreateMap()
{
    const std::string data = orx::DataDir();
    m_map = std::make_unique<MapView>(m_start.settings.MapType, LoadMapSettings(m_start.configFile),
                                      QString::fromStdString(data + "map/"));
    m_map->SetRectifier(MakeLibraryRectifier(data + "map/gmap/CommonData.gft"));
    m_map->Show(this);
    m_mapHost = std::make_unique<VehicleOnMap>(m_map);
    if (m_vehicle) m_vehicle->SetMapHost(m_mapHost.get());
    PlaceMap();
}

void CClientDlg::PlaceMap()
{
    if (!m_map || !m_mapPlaceholder) return;
    const QRect rect(m_mapPlaceholder->mapTo(this, QPoint(0, 0)), m_mapPlaceholder->size());
    m_map->Place(m_mapPlaceholder->isVisible() ? rect : QRect());
}

bool CClientDlg::SwitchMap(int mapType)
{
    ControllerPlayback playback(*m_controller);
    if (!m_map->SwitchTo(mapType, playback)) return false;
    m_start.settings.MapType = m_map->MapType();
    PlaceMap();
    return true;
}

bool CClientDlg::UpdateVehicle(double lon, double lat, const QString &speedText, int direction, MapPosition *shown)
{
    return m_map && m_map->UpdateVehicle(lon, lat, speedText, direction, shown);
}

} // namespace orx::player
