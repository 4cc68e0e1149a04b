/*
 * Builds the vehicle panel's three rows and routes library data into them. The receiver calls
 * PostGraphSample and PostVehicleMessage from the library thread, and both stamp their work with
 * the current generation. Clear increments that generation, so anything already queued is
 * discarded when it arrives. Position and signal messages return from the message target through
 * OnPositionMessage and OnSignalsMessage, which read the receiver's latest record. Signals drive
 * SignalLamps, and its deadlines are served by one single-shot timer measured against the panel's
 * own clock.
 */
#include "CVehiclePanel.h"

#include "orx/ui/CStaticEx.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/ControlMessage.h"
#include "orx/ui/Palette.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace orx::player {
namespace {

// Tags a widget with its control id so that FindControl, and texts set by id, can reach it.
// Returns the widget for use inside expressions.
template <typename W>
W *WithId(W *widget, int id)
{
    orx::ui::SetControlId(widget, id);
    return widget;
}

// Swatch colours beside the check boxes, Windows colour values as the dialog
// gives them (blue in the high byte).
constexpr uint32_t kSwatches[4] = {0x00C800, 0xCC0066, 0xFF0000, 0x3535FF};

// Builds the small 10-pixel scale texts beside the graph; Latin-1 is enough because every text is
// ASCII.
QLabel *ScaleLabel(int id, const char *text, Qt::Alignment align, QWidget *parent)
{
    auto *label = WithId(new QLabel(QString::fromLatin1(text), parent), id);
    label->setAlignment(align);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    return label;
}

} // namespace

CVehiclePanel::CVehiclePanel(QObject *messageTarget, int speedUnit, QWidget *parent)
    : QWidget(parent), m_messageTarget(messageTarget), m_speedUnit(speedUnit)
{
    setObjectName(QStringLiteral("vehiclePanel"));
    // Started at construction so that all SignalLamps deadlines and every elapsed() reading share
    // one time base.
    m_clock.start();
    m_lampTimer = new QTimer(this);
    // Single-shot timer: each timeout advances the lamps to now, shows them, and re-arms the timer
    // for the next deadline or stops it.
    m_lampTimer->setSingleShot(true);
    connect(m_lampTimer, &QTimer::timeout, this, [this] {
        m_signalLamps.Advance(m_clock.elapsed());
        ShowLamps();
        ScheduleLampTimer();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(BuildGraph());
    column->addWidget(BuildLamps());
    column->addWidget(BuildGps());
}

CVehiclePanel::~CVehiclePanel() = default;

QWidget *CVehiclePanel::BuildGraph()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);
    m_graph = WithId(new CDrawFrameRateStatic(box), 1050);
    m_graph->SetHistoryLength(FrameRateHistory::kDefaultLength);
    m_graph->SetGrid(4);
    m_graph->setFixedHeight(92);
    // The graph spans all three rows of the middle column, with the G scale on its left and the
    // degree scale on its right.
    grid->addWidget(m_graph, 0, 1, 3, 1);
    grid->addWidget(ScaleLabel(1054, "+3G", Qt::AlignRight | Qt::AlignTop, box), 0, 0);
    grid->addWidget(ScaleLabel(1056, "0G", Qt::AlignRight | Qt::AlignVCenter, box), 1, 0);
    grid->addWidget(ScaleLabel(1055, "-3G", Qt::AlignRight | Qt::AlignBottom, box), 2, 0);
    grid->addWidget(ScaleLabel(1057, "+80D", Qt::AlignLeft | Qt::AlignTop, box), 0, 2);
    grid->addWidget(ScaleLabel(1059, "0D", Qt::AlignLeft | Qt::AlignVCenter, box), 1, 2);
    grid->addWidget(ScaleLabel(1058, "-80D", Qt::AlignLeft | Qt::AlignBottom, box), 2, 2);
    // Only the graph column stretches, so the scale labels keep their natural width.
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *CVehiclePanel::BuildLamps()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const char *names[4] = {"X", "Y", "Z", "GY"};
    for (int c = 0; c < 4; ++c) {
        // Index c serves as the FrameRateHistory::Curve value, so check ids 1131 to 1134 and
        // swatch ids 1093 to 1096 follow the curve order.
        auto *check = WithId(new QCheckBox(QString::fromLatin1(names[c]), row), 1131 + c);
        check->setChecked(true);
        check->setFocusPolicy(Qt::NoFocus);
        connect(check, &QCheckBox::toggled, this,
                [this, c](bool on) { m_graph->SetVisible(FrameRateHistory::Curve(c), on); });
        m_curveBoxes[size_t(c)] = check;
        auto *swatch = WithId(new QLabel(row), 1093 + c);
        swatch->setFixedSize(10, 10);
        // The swatch colour goes through the same Windows-colour conversion used for the graph's
        // curves.
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #202020;")
                                  .arg(orx::ui::Color(orx::ui::FromColorRef(kSwatches[c])).name()));
        layout->addWidget(check);
        layout->addWidget(swatch);
        layout->addSpacing(2);
    }
    layout->addStretch(1);
    const struct {
        int picture, label;
        const char *name, *text;
    } lamps[3] = {{1051, 1090, "Left", "Left"}, {1052, 1091, "Right", "Right"}, {1053, 1092, "Brake", "Brake"}};
    for (int i = 0; i < 3; ++i) {
        auto *lamp = WithId(new orx::ui::CStaticEx(row), lamps[i].picture);
        // Each lamp's bitmaps are named after the lamp: "<name>_light" for lit and
        // "<name>_Unlight" for unlit.
        lamp->SetBitmaps(QString::fromLatin1(lamps[i].name) + QStringLiteral("_light"),
                         QString::fromLatin1(lamps[i].name) + QStringLiteral("_Unlight"));
        lamp->setFixedSize(24, 24);
        auto *label = WithId(new QLabel(QString::fromLatin1(lamps[i].text), row), lamps[i].label);
        label->setVisible(false); // the lamp's name shows as its tooltip
        lamp->setToolTip(label->text());
        m_lamps[size_t(i)] = lamp;
        layout->addWidget(lamp);
        layout->addWidget(label);
    }
    return row;
}

QWidget *CVehiclePanel::BuildGps()
{
    auto *group = WithId(new QGroupBox(QStringLiteral("GPS"), this), 1151);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    auto value = [&](int id) {
        auto *label = WithId(new QLabel(QStringLiteral("0.0"), group), id);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Lon and lat get a fixed minimum width so the layout does not shift as their digits
        // change. Speed (1077) is exempt and sits beside its unit.
        if (id != 1077) label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-000.0000000")));
        return label;
    };
    grid->addWidget(WithId(new QLabel(QStringLiteral("Lon :"), group), 1070), 0, 0);
    grid->addWidget(m_lon = value(1071), 0, 1);
    grid->addWidget(WithId(new QLabel(QStringLiteral("Lat :"), group), 1073), 0, 2);
    grid->addWidget(m_lat = value(1074), 0, 3);
    grid->addWidget(WithId(new QLabel(QStringLiteral("Speed:"), group), 1076), 1, 0);
    auto *speed = new QHBoxLayout;
    speed->setSpacing(4);
    speed->addWidget(m_speed = value(1077));
    speed->addWidget(m_unit = WithId(new QLabel(QStringLiteral("km/h"), group), 1078));
    speed->addStretch(1);
    grid->addLayout(speed, 1, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

void CVehiclePanel::ApplyUnitText(const QString &alternativeUnit)
{
    // Only speed unit 1 replaces the unit text, falling back to "mph" when text 139 is empty; any
    // other setting keeps whatever text the label has.
    if (m_speedUnit == 1) m_unit->setText(alternativeUnit.isEmpty() ? QStringLiteral("mph") : alternativeUnit);
    // The lamps' names come from the pack through their (hidden) labels.
    for (int i = 0; i < 3; ++i)
        if (auto *label = qobject_cast<QLabel *>(orx::ui::FindControl(this, 1090 + i)))
            m_lamps[size_t(i)]->setToolTip(label->text());
}

QString CVehiclePanel::LonText() const { return m_lon->text(); }
QString CVehiclePanel::LatText() const { return m_lat->text(); }
QString CVehiclePanel::SpeedText() const { return m_speed->text(); }
QString CVehiclePanel::UnitText() const { return m_unit->text(); }

void CVehiclePanel::PostVehicleMessage(uint32_t message)
{
    // The generation travels as wparam and comes back as the `stamp` argument of OnPositionMessage
    // or OnSignalsMessage.
    orx::ui::PostControlMessage(m_messageTarget, message, intptr_t(m_generation.load()), 0);
}

void CVehiclePanel::PostGraphSample(const GraphSample &sample)
{
    // The generation is read on the library thread when the sample is posted. The lambda compares
    // it on the GUI thread, so a sample queued before a Clear is dropped on arrival.
    const uint64_t generation = m_generation.load();
    QMetaObject::invokeMethod(
        m_graph,
        [this, sample, generation] {
            if (generation == m_generation.load()) m_graph->AddSample(sample);
        },
        Qt::QueuedConnection);
}

void CVehiclePanel::Clear(bool texts)
{
    // The increment comes first, so samples and messages already in flight carry the old stamp and
    // are ignored.
    ++m_generation;
    m_graph->Clear();
    if (!texts) return;
    // Without `texts`, the last position and speed stay on screen.
    for (QLabel *label : {m_lon, m_lat, m_speed}) label->setText(QStringLiteral("0.0"));
}

void CVehiclePanel::OnSignalsMessage(intptr_t stamp)
{
    // Example: a message posted with stamp 3, arriving after Clear raised the generation to 4, is
    // ignored.
    if (stamp != intptr_t(m_generation.load())) return;
    const vehicle::VehicleRecord record = m_receiver.Latest();
    // A record without the signal flag leaves the lamps and the timer as they are.
    if (!(record.flags & vehicle::kFlagSignal)) return;
    m_signalLamps.OnSignals(BrakeOf(record), TurnOf(record), m_clock.elapsed());
    ShowLamps();
    ScheduleLampTimer();
}

void CVehiclePanel::ShowLamps()
{
    for (int i = 0; i < 3; ++i) m_lamps[size_t(i)]->SetState(m_signalLamps.Lit(SignalLamps::Lamp(i)));
}

void CVehiclePanel::ScheduleLampTimer()
{
    const auto next = m_signalLamps.NextDeadline();
    if (!next) {
        m_lampTimer->stop();
        return;
    }
    // The delay is clamped at 0 so an overdue deadline fires at once. A deadline at 1500 ms with
    // 1200 ms elapsed starts a 300 ms timer.
    m_lampTimer->start(int(std::max<int64_t>(*next - m_clock.elapsed(), 0)));
}

void CVehiclePanel::OnPositionMessage(intptr_t stamp)
{
    if (stamp != intptr_t(m_generation.load())) return;
    // While the map page loads, the whole update is dropped, texts included, and vehicleMoved is
    // not emitted.
    if (m_map && !m_map->IsMapReady()) return;
    PositionConverter convert;
    // Without a map the converter stays empty, and UpdateVehicleState receives it as it is.
    if (m_map) convert = [this](double lon, double lat, double &outLon, double &outLat) {
        m_map->ConvertPosition(lon, lat, outLon, outLat);
    };
    switch (UpdateVehicleState(m_receiver.Latest(), m_speedUnit, convert, m_state)) {
    // Ignored returns before the signal, so vehicleMoved follows only a clear or an update.
    case PositionOutcome::Ignored: return;
    case PositionOutcome::Cleared:
        // Cleared empties longitude and latitude but leaves the speed text as it was.
        m_lon->clear();
        m_lat->clear();
        break;
    case PositionOutcome::Updated:
        m_speed->setText(QString::fromStdString(m_state.speedText));
        m_lon->setText(QString::fromStdString(m_state.lonText));
        m_lat->setText(QString::fromStdString(m_state.latText));
        // The map is given the state only after the labels show the same values.
        if (m_map) m_map->ShowVehicle(m_state);
        break;
    }
    emit vehicleMoved();
}

} // namespace orx::player
