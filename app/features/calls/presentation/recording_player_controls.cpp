/*
 * Drives one audio player from a slider, skip buttons, a main button and speed buttons, and
 * mirrors what the player reports. The player's signals update a few plain fields, and render()
 * rewrites the widgets from them. User choices travel the other way: slider and skip moves go
 * through seek(), the main button through pressMain(), and the speed buttons straight to the
 * player. What the main button shows and what it does both come from mainAction(), so the two
 * agree. The player is held by reference and must stay alive while the controls are in use.
 */
#include "features/calls/presentation/recording_player_controls.h"

#include "core/theme/style_role.h"
#include "core/utils/formatters/fmt.h"
#include "platform/audio_player_client.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/round_icon_button.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kMainSize = 52;

// The button has an icon and no text, so the tip doubles as the name a screen reader announces.
QToolButton* skipButton(const QIcon& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(26, 26));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

struct Speed {
    double factor;
    const char* label;
};
constexpr Speed kSpeeds[] = {{1.0, "1.0x"}, {1.25, "1.25x"}, {1.5, "1.5x"}, {2.0, "2.0x"}};

}  // namespace

RecordingPlayerControls::RecordingPlayerControls(AudioPlayerClient& player, QWidget* parent)
    : QWidget(parent), m_player(player), m_slider(new AppSlider(this)), m_position(new PlainLabel(QString(), this)),
      m_length(new PlainLabel(QString(), this)),
      m_back(skipButton(MaterialIcons::icon(u"replay_10"), QStringLiteral("Back 10 seconds"), this)),
      m_main(new RoundIconButton(kMainSize, 28, this)),
      m_forward(skipButton(MaterialIcons::icon(u"forward_10"), QStringLiteral("Forward 10 seconds"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_slider->setOrientation(Qt::Horizontal);
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) { seek(value); });
    // Keys, wheel and groove clicks arrive here, not as sliderMoved. A drag also raises
    // SliderMove, which is skipped so that one drag step does not seek twice. Qt emits this signal
    // before value() is updated, hence sliderPosition().
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) {
            seek(m_slider->sliderPosition());
        }
    });
    column->addWidget(m_slider);
    auto* times = new QHBoxLayout;
    for (QLabel* label : {m_position, m_length}) {
        label->setFont(Typography::caption());
        Typography::setMuted(label);
    }
    times->addWidget(m_position);
    times->addStretch(1);
    times->addWidget(m_length);
    column->addLayout(times);

    connect(m_main, &QAbstractButton::clicked, this, &RecordingPlayerControls::pressMain);
    connect(m_back, &QToolButton::clicked, this, [this] { seek(std::max<qint64>(0, m_positionMs - kSkipMs)); });
    // With a known length the jump stops at the end: 55'000 of 60'000 ms goes to 60'000, not
    // 65'000. While the length is unknown there is nothing to clamp to and the full step is sent.
    connect(m_forward, &QToolButton::clicked, this, [this] {
        const qint64 ahead = m_positionMs + kSkipMs;
        seek(m_durationMs > 0 ? std::min(ahead, m_durationMs) : ahead);
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_main);
    buttons->addWidget(m_forward);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* speeds = new QHBoxLayout;
    speeds->setSpacing(6);
    auto* caption = new PlainLabel(QStringLiteral("Speed"), this);
    Typography::setMuted(caption);
    speeds->addWidget(caption);
    for (const Speed& speed : kSpeeds) {
        auto* button = new QPushButton(QLatin1String(speed.label), this);
        StyleRoles::apply(button, StyleRole::Outlined);
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 26px; padding: 0 8px; font-size: 9pt; }"));
        connect(button, &QPushButton::clicked, this, [this, factor = speed.factor] { m_player.setRate(factor); });
        speeds->addWidget(button);
        m_speeds.push_back(button);
    }
    speeds->addStretch(1);
    column->addLayout(speeds);

    connect(&m_player, &AudioPlayerClient::positionChanged, this, [this](qint64 positionMs) {
        m_positionMs = positionMs;
        render();
    });
    connect(&m_player, &AudioPlayerClient::durationChanged, this, [this](qint64 durationMs) {
        m_durationMs = durationMs;
        render();
    });
    connect(&m_player, &AudioPlayerClient::stateChanged, this, [this](const QString& state) {
        m_playing = state == QLatin1String("playing");
        // The completed mark survives later states that are not "playing", so a "paused" after the
        // end still offers a replay; "playing" clears it.
        m_completed = state == QLatin1String("completed") || (m_completed && !m_playing);
        render();
    });
    // The end may be reported as a status as well as a state, so both handlers set the completed
    // mark. The status text is kept because mainAction() reads "loading" and "buffering" from it.
    connect(&m_player, &AudioPlayerClient::statusChanged, this, [this](const QString& status) {
        m_status = status;
        if (status == QLatin1String("completed")) {
            m_completed = true;
            m_playing = false;
        }
        render();
    });
    render();
}

QString RecordingPlayerControls::positionText() const { return m_position->text(); }

QString RecordingPlayerControls::lengthText() const { return m_length->text(); }

// The order matters: waiting beats everything, so buffering in mid-play gives wait and not pause,
// and completed beats playing. With nothing reported yet the answer is play.
RecordingPlayerControls::MainAction RecordingPlayerControls::mainAction() const {
    if (m_status == QLatin1String("loading") || m_status == QLatin1String("buffering")) {
        return MainAction::wait;
    }
    if (m_completed) {
        return MainAction::replay;
    }
    return m_playing ? MainAction::pause : MainAction::play;
}

void RecordingPlayerControls::pressMain() {
    switch (mainAction()) {
    case MainAction::wait:
        break;
    case MainAction::replay:
        // Cleared before seek(), whose render() would otherwise draw the replay icon again.
        m_completed = false;
        seek(0);
        m_player.play();
        break;
    case MainAction::pause:
        m_player.pause();
        break;
    case MainAction::play:
        m_player.play();
        break;
    }
}

// Moves the stored position at once instead of waiting for the player's report, so quick presses
// add up: two skips ahead from 20'000 ms reach 40'000 even if no report came between them.
void RecordingPlayerControls::seek(qint64 positionMs) {
    m_positionMs = positionMs;
    m_player.seek(positionMs);
    render();
}

void RecordingPlayerControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        render();
    }
}

void RecordingPlayerControls::render() {
    const bool known = m_durationMs > 0;
    // Keeps the slider silent while it is written. A changed range can move the handle by itself,
    // which during a drag would come out as sliderMoved and so as another seek.
    const QSignalBlocker quiet(m_slider);
    m_slider->setEnabled(known);
    m_slider->setRange(0, known ? int(m_durationMs) : 0);
    // During a drag the handle belongs to the user; position reports must not pull it back.
    if (!m_slider->isSliderDown()) {
        // A position of 61'000 in a 60'000 ms recording puts the handle at 60'000, while the label
        // below still shows the reported position.
        m_slider->setValue(known ? int(std::clamp<qint64>(m_positionMs, 0, m_durationMs)) : 0);
    }
    m_position->setText(Fmt::callDuration(std::chrono::milliseconds(std::max<qint64>(0, m_positionMs))));
    m_length->setText(Fmt::callDuration(std::chrono::milliseconds(m_durationMs)));

    const QColor onBrand = palette().color(QPalette::HighlightedText);
    switch (mainAction()) {
    case MainAction::wait:
        m_main->setIcon(MaterialIcons::icon(u"hourglass_empty", onBrand));
        m_main->setToolTip(QStringLiteral("Loading"));
        break;
    case MainAction::replay:
        m_main->setIcon(MaterialIcons::icon(u"replay", onBrand));
        m_main->setToolTip(QStringLiteral("Play again"));
        break;
    case MainAction::pause:
        m_main->setIcon(MaterialIcons::icon(u"pause", onBrand));
        m_main->setToolTip(QStringLiteral("Pause"));
        break;
    case MainAction::play:
        m_main->setIcon(MaterialIcons::icon(u"play_arrow", onBrand));
        m_main->setToolTip(QStringLiteral("Play"));
        break;
    }
    m_main->setEnabled(mainAction() != MainAction::wait);
}

}  // namespace zelmo
