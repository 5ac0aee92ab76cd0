/*
 * Plays one message: the constructor builds the controls and connects them to an audio client,
 * then _load() fetches a link, downloads the audio to a file and hands that file to the client.
 * Controls send commands to the client, and its signals update the position, duration and playing
 * fields, from which render() redraws. A failure during loading ends in m_error, which shows a
 * note in place of the controls. The widget owns the downloaded file through m_path and deletes it
 * when destroyed. The factory may return no client, so m_player is tested before use.
 */
#include "features/voicemail/presentation/voicemail_player.h"

#include "core/utils/async/while_alive.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "features/voicemail/data/voicemail_audio_cache_io.h"
#include "features/voicemail/data/voicemail_repository.h"
#include "features/voicemail/presentation/error_text_form.h"
#include "platform/audio_player_client.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/round_icon_button.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"

#include "core/errors/app_failure.h"
#include "state/provider_container.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmo {
namespace {

constexpr int kPlaySize = 40;
constexpr int kVolumeSteps = 100;

struct Speed {
    double factor;
    const char* label;
};
constexpr Speed kSpeeds[] = {{0.75, "0.75x"}, {1.0, "1.0x"}, {1.25, "1.25x"}, {1.5, "1.5x"}, {2.0, "2.0x"}};

// The download of a message for `player`; when the player has gone by the time it lands, the file is
// deleted again, since nobody will play or delete it any more.
QCoro::Task<QString> downloadFor(QPointer<const QObject> player, QString url, QString id, VoicemailCacheOptions cache) {
    // The strings and options are taken by value because this coroutine can outlive the caller's
    // frame.
    QCoro::Task<QString> download = cacheVoicemailForPlayback(url, id, cache);
    const QString path = co_await std::move(download);
    if (!player) {
        deleteCachedVoicemail(path);
    }
    co_return path;
}

}  // namespace

VoicemailPlayer::VoicemailPlayer(state::ProviderContainer& container, QString voicemailId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_voicemailId(std::move(voicemailId)),
      m_player(container.read(audioPlayerFactoryProvider)()),
      m_progress(new Skeleton(4, std::nullopt, 2, this, container.read(uiClockProvider))),
      m_controls(new QWidget(this)),
      m_position(new AppSlider(m_controls)),
      m_play(new RoundIconButton(kPlaySize, 20, m_controls)),
      m_clock(new PlainLabel(QString(), m_controls)),
      m_volume(new AppSlider(m_controls)),
      m_speedMenu(new AppDropdown(QString(), m_controls)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_progress);

    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_position->setOrientation(Qt::Horizontal);
    // Slider values are milliseconds, as render() sets the range to the duration. sliderMoved
    // reports the user's drags, so the position updates made by render() do not seek.
    connect(m_position, &QSlider::sliderMoved, this, [this](int value) {
        if (m_player) {
            m_player->seek(value);
        }
    });
    controls->addWidget(m_position);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    connect(m_play, &QAbstractButton::clicked, this, [this] {
        if (!m_player) {
            return;
        }
        // The click does not flip m_playing itself. The button changes only when the client
        // reports its new state.
        if (m_playing) {
            m_player->pause();
        } else {
            m_player->play();
        }
    });
    row->addWidget(m_play);
    m_clock->setFont(Typography::caption());
    row->addWidget(m_clock);
    row->addStretch(1);
    auto* volumeIcon = new QLabel(m_controls);
    volumeIcon->setPixmap(MaterialIcons::icon(u"volume_up", AppColors::muted()).pixmap(18, 18));
    row->addWidget(volumeIcon);
    m_volume->setOrientation(Qt::Horizontal);
    m_volume->setRange(0, kVolumeSteps);
    // Set before the signal is connected, so the starting value is not sent to the client.
    m_volume->setValue(kVolumeSteps);
    m_volume->setFixedWidth(96);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_player) {
            m_player->setVolume(double(value) / kVolumeSteps);
        }
    });
    row->addWidget(m_volume);
    for (const Speed& speed : kSpeeds) {
        // The factor is stored as the item's value and comes back through valueChanged to
        // setSpeed(); the label is only shown.
        m_speedMenu->addItem(QLatin1String(speed.label), speed.factor);
    }
    m_speedMenu->setCurrentValue(m_speed);
    connect(m_speedMenu, &AppDropdown::valueChanged, this, [this](const QVariant& speed) { setSpeed(speed.toDouble()); });
    row->addWidget(m_speedMenu);
    controls->addLayout(row);
    column->addWidget(m_controls);

    if (m_player) {
        connect(m_player.get(), &AudioPlayerClient::positionChanged, this, [this](qint64 positionMs) {
            m_positionMs = positionMs;
            render();
        });
        connect(m_player.get(), &AudioPlayerClient::durationChanged, this, [this](qint64 durationMs) {
            m_durationMs = durationMs;
            render();
        });
        connect(m_player.get(), &AudioPlayerClient::stateChanged, this, [this](const QString& state) {
            m_playing = state == QLatin1String("playing");
            render();
        });
        connect(m_player.get(), &AudioPlayerClient::volumeChanged, this, [this](double volume) {
            // Without the blocker, setValue() would send the rounded value back to the client as a
            // new command. For example, 0.456 becomes step 46, which would return as 0.46.
            const QSignalBlocker quiet(m_volume);
            m_volume->setValue(int(std::lround(std::clamp(volume, 0.0, 1.0) * kVolumeSteps)));
        });
    }
    render();
    // Comes last because the coroutine runs at once up to its first real wait. With no audio
    // client it even finishes inside this call, and its render() needs all the widgets in place.
    _load();
}

// Releases the audio player first, so the file is no longer open when it is deleted.
VoicemailPlayer::~VoicemailPlayer() {
    m_player.reset();
    if (m_path) {
        deleteCachedVoicemail(*m_path);
    }
}

// Minutes are not folded into hours and partial seconds are dropped: 75400 ms gives "01:15" and
// 3725000 ms gives "62:05". Negative input counts as zero.
QString VoicemailPlayer::_clock(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<> VoicemailPlayer::_load() {
    // What the steps below need is copied into locals before the first wait. The shared pointer
    // also keeps the repository alive while its coroutine is suspended.
    const VoicemailCacheOptions cache = m_container.read(voicemailCacheOptionsProvider);
    const std::shared_ptr<VoicemailRepository> repository = m_container.read(voicemailRepositoryProvider);
    const QString id = m_voicemailId;
    try {
        if (!m_player) {
            throw AppFailure(QStringLiteral("Audio playback is not available."));
        }
        QCoro::Task<QString> link = repository->playbackUrl(id);
        const QString url = co_await whileAlive(this, std::move(link));
        // The download gets its own pointer to this widget because it can finish after the widget
        // has gone, when this coroutine no longer stores the path for the destructor.
        QCoro::Task<QString> download = downloadFor(this, url, id, cache);
        const QString path = co_await whileAlive(this, std::move(download));
        // Stored before the client is created and loaded, so the destructor deletes the file even
        // if one of those steps fails.
        m_path = path;
        AudioPlayerClient* player = m_player.get();
        co_await whileAlive(this, player->create());
        co_await whileAlive(this, player->load(path));
    } catch (const OwnerGone&) {
        // The widget no longer exists here. Rethrowing leaves the coroutine before the lines below
        // touch its members.
        throw;
    } catch (...) {
        m_error = errorTextForm(std::current_exception());
    }
    // Reached after success and after a recorded error alike, so the progress bar goes away in
    // both cases.
    m_loading = false;
    render();
}

void VoicemailPlayer::setSpeed(double speed) {
    m_speed = speed;
    if (m_player) {
        m_player->setRate(speed);
    }
}

// The play icon is drawn in a palette colour, so it has to be made again when the palette changes.
void VoicemailPlayer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        render();
    }
}

// Brings the widgets in line with the fields and can be called at any time after construction. The
// error note is created once and then kept, so repeated calls do not stack notes.
void VoicemailPlayer::render() {
    m_progress->setVisible(m_loading);
    if (m_error && !m_errorNote) {
        m_errorNote = new InfoNote(*m_error, MaterialIcons::icon(u"error_outline"), AppColors::danger(), this);
        layout()->addWidget(m_errorNote);
    }
    m_controls->setVisible(!m_loading && !m_error);

    // Until the client reports a duration, the slider is disabled with a placeholder range of 0 to
    // 1 and sits at 0.
    const bool known = m_durationMs > 0;
    const QSignalBlocker quiet(m_position);
    m_position->setEnabled(known);
    m_position->setRange(0, known ? int(m_durationMs) : 1);
    // While the user holds the handle, playback updates leave it alone; otherwise it would jump
    // back during a drag. The clamp keeps a position reported past the end within the range.
    if (!m_position->isSliderDown()) {
        m_position->setValue(known ? int(std::clamp<qint64>(m_positionMs, 0, m_durationMs)) : 0);
    }
    m_clock->setText(_clock(m_positionMs) + QStringLiteral(" / ") + _clock(m_durationMs));
    const QColor onBrand = palette().color(QPalette::HighlightedText);
    m_play->setIcon(MaterialIcons::icon(m_playing ? u"pause" : u"play_arrow", onBrand));
    m_play->setToolTip(m_playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

}  // namespace zelmo
