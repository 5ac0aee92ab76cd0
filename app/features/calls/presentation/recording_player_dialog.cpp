/*
 * Opens a modal dialog that fetches a recording's link, loads it into its own player and then
 * shows the controls. The constructor builds every widget first and starts _load() last; _load()
 * asks the repository for the link, creates the player and loads the link into it, in that order.
 * Errors from these steps and later ones from the player's failed signal meet in fail(). render()
 * picks what is visible from two shared fields, m_loading and m_failure: the spinner, the
 * controls, or neither beside an error. The container is held by reference and must outlive the
 * dialog.
 */
#include "features/calls/presentation/recording_player_dialog.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "engine/channel_error.h"
#include "features/calls/application/call_repository_provider.h"
#include "features/calls/data/call_repository.h"
#include "features/calls/presentation/recording_player_controls.h"
#include "platform/audio_player_client.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

const QString kLinkNote = QStringLiteral(
    "Playback runs on a link that expires in a few minutes, and every listen is written to the audit log.");

std::unique_ptr<AudioPlayerClient> makePlayer(state::ProviderContainer& container) {
    return container.read(audioPlayerFactoryProvider)();
}

}  // namespace

// The spinner, content and close button start without a parent; adding them to the layouts hands
// them to the dialog. m_player is a member, so it is destroyed before QWidget deletes its
// children: the controls must not use the player in their destruction.
RecordingPlayerDialog::RecordingPlayerDialog(state::ProviderContainer& container, QString recordingId, QString title,
                                             QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_recordingId(std::move(recordingId)),
      m_player(makePlayer(container)),
      m_spinner(new Spinner(28, AppColors::brand(), nullptr, container.read(uiClockProvider))),
      m_content(new QWidget),
      m_close(new QPushButton(QStringLiteral("Close"))) {
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    // The dialog follows its content as it changes from loading to controls or an error.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* wave = new QLabel(this);
    wave->setPixmap(MaterialIcons::icon(u"graphic_eq", AppColors::brand()).pixmap(22, 22));
    heading->addWidget(wave);
    auto* titleLabel = new ElidedLabel(title, 1, this);
    titleLabel->setFont(Typography::title());
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    m_content->setFixedWidth(kWidth);
    auto* body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // The factory may give no player. Then there are no controls, and _load() turns the lack into
    // an error message. With a player, the controls connect to its signals before create() and
    // load() run, so early reports reach them.
    if (m_player) {
        m_controls = new RecordingPlayerControls(*m_player, m_content);
        body->addWidget(m_controls);
        connect(m_player.get(), &AudioPlayerClient::failed, this, [this](const QString& message) { fail(message); });
    }
    body->addWidget(new InfoNote(kLinkNote, MaterialIcons::icon(u"verified_user")));
    column->addWidget(m_content);

    StyleRoles::apply(m_close, StyleRole::Outlined);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_close);
    column->addLayout(actions);
    render();
    // Must stay last: the task runs at once up to its first suspension, and without a player it
    // calls fail() while still inside the constructor, which needs the finished content layout.
    _load();
}

// Releasing the player stops whatever it plays.
RecordingPlayerDialog::~RecordingPlayerDialog() = default;

// `context` is used only before the first suspension, so it need not outlive the call. The
// QPointer turns null if the parent window destroys the dialog during the wait.
QCoro::Task<> RecordingPlayerDialog::show(QWidget* context, state::ProviderContainer& container, QString recordingId,
                                          QString title) {
    QPointer<RecordingPlayerDialog> dialog =
        new RecordingPlayerDialog(container, std::move(recordingId), std::move(title), context ? context->window() : nullptr);
    dialog->open();
    // Deleted after its answer rather than on close, which could destroy it before the finished signal
    // reaches this task.
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
}

QCoro::Task<> RecordingPlayerDialog::_load() {
    try {
        if (!m_player) {
            throw AppFailure(QStringLiteral("Audio playback is not available."));
        }
        QCoro::Task<QString> link = m_container.read(callRepositoryProvider)->recordingUrl(m_recordingId);
        const QString url = co_await whileAlive(this, std::move(link));
        AudioPlayerClient* player = m_player.get();
        co_await whileAlive(this, player->create());
        co_await whileAlive(this, player->load(url));
    } catch (const engine::ChannelError& error) {
        // The player's own words about the media (not audio, cut short, gone).
        fail(error.message());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        fail(AppFailure::from(std::current_exception()).message());
    }
    m_loading = false;
    render();
}

// A failure is final for this opening; only a new opening asks for a new link.
void RecordingPlayerDialog::fail(const QString& message) {
    // The first message wins. One fault can arrive twice, as the failed signal and as an exception
    // from load(), and would otherwise add two notes.
    if (m_failure) {
        return;
    }
    m_failure = message;
    m_error = new InfoNote(message, MaterialIcons::icon(u"error_outline"), AppColors::danger());
    static_cast<QVBoxLayout*>(m_content->layout())->insertWidget(0, m_error);
    render();
}

void RecordingPlayerDialog::render() {
    // A failure signalled during loading hides the spinner at once, before _load() clears
    // m_loading, and the controls stay hidden when it does.
    m_spinner->setVisible(m_loading && !m_failure);
    if (m_controls) {
        m_controls->setVisible(!m_loading && !m_failure);
    }
}

}  // namespace zelmo
