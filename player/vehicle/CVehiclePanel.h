// The vehicle-data panel of the player's main window: the G-sensor and gyro
// graph with its check boxes and scale labels, the turn and brake lamps, and the
// GPS group with position and speed.
//
// Threading: the receiver (Receiver(), CallbackUser()) is handed to the decoder as
// the side-data callback and runs on the library's thread; it only posts: graph
// samples to this panel, messages 5152 and 5153 to the message target (the main
// window), which hands them back through OnPositionMessage / OnSignalsMessage.
// Everything else runs on the GUI thread. The callback must be unregistered (the
// playback stopped) before the panel is destroyed.
#pragma once

#include "CDrawFrameRateStatic.h"
#include "SignalLamps.h"
#include "VehicleData.h"
#include "VehicleDataReceiver.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <atomic>

class QCheckBox;
class QLabel;
class QTimer;

namespace orx::ui {
class CStaticEx;
}

namespace orx::player {

// The map the positions go to (the map view implements it).
class VehicleMapHost {
public:
    virtual ~VehicleMapHost() = default;
    // False while its page loads: the position update is dropped.
    virtual bool IsMapReady() const = 0;
    // Into the map's coordinates (signed degrees); left as they are on failure.
    virtual void ConvertPosition(double lon, double lat, double &outLon, double &outLat) = 0;
    virtual void ShowVehicle(const VehicleState &state) = 0;
};

class CVehiclePanel : public QWidget, public VehicleDataSink {
    Q_OBJECT
public:
    // `messageTarget` receives messages 5152 and 5153 as ControlMessageEvents.
    // `speedUnit` is the setting SpeedUnit (1: mph).
    CVehiclePanel(QObject *messageTarget, int speedUnit, QWidget *parent = nullptr);
    ~CVehiclePanel() override;

    // The decoder's side-data callback and its user value.
    static void SideDataCallback(void *user, const uint8_t *data, uint32_t length, int32_t channel)
    {
        VehicleDataReceiver::Callback(user, data, length, channel);
    }
    void *CallbackUser() { return &m_receiver; }
    VehicleDataReceiver &Receiver() { return m_receiver; }

    // 5152 and 5153 with the message's first parameter: a message posted before
    // the last Clear is dropped, so a stopped panel stays empty.
    void OnPositionMessage(intptr_t stamp);
    void OnSignalsMessage(intptr_t stamp);
    // The graph cleared; with `texts` the position and speed texts back to "0.0".
    void Clear(bool texts);
    // After the language pack set the dialog's texts: the unit label follows the
    // speed unit (`alternativeUnit` is text 139).
    void ApplyUnitText(const QString &alternativeUnit);
    void SetMapHost(VehicleMapHost *map) { m_map = map; }

    const VehicleState &State() const { return m_state; }
    CDrawFrameRateStatic &Graph() { return *m_graph; }
    const orx::ui::CStaticEx &Lamp(SignalLamps::Lamp lamp) const { return *m_lamps[lamp]; }
    QString LonText() const;
    QString LatText() const;
    QString SpeedText() const;
    QString UnitText() const;
    QCheckBox *CurveBox(FrameRateHistory::Curve curve) const { return m_curveBoxes[curve]; }

    // VehicleDataSink (library thread)
    void PostVehicleMessage(uint32_t message) override;
    void PostGraphSample(const GraphSample &sample) override;

signals:
    // A position was shown (State() holds it) or cleared.
    void vehicleMoved();

private:
    QWidget *BuildGraph();
    QWidget *BuildLamps();
    QWidget *BuildGps();
    void ShowLamps();
    void ScheduleLampTimer();

    QObject *m_messageTarget;
    int m_speedUnit;
    VehicleDataReceiver m_receiver{*this};
    // Samples and messages posted before a clear are dropped when they arrive
    // after it.
    std::atomic<uint64_t> m_generation{0};
    VehicleState m_state;
    VehicleMapHost *m_map = nullptr;
    SignalLamps m_signalLamps;
    QElapsedTimer m_clock;
    QTimer *m_lampTimer = nullptr;

    CDrawFrameRateStatic *m_graph = nullptr;              // 1050
    std::array<QCheckBox *, 4> m_curveBoxes{};             // 1131-1134
    std::array<orx::ui::CStaticEx *, 3> m_lamps{};         // 1051-1053
    QLabel *m_lon = nullptr;                               // 1071
    QLabel *m_lat = nullptr;                               // 1074
    QLabel *m_speed = nullptr;                             // 1077
    QLabel *m_unit = nullptr;                              // 1078
};

} // namespace orx::player
