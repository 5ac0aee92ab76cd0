/*
 * Shows call recordings as a searchable list whose rows open a player. Typed text goes into a
 * search provider that the loading provider watches, so a change of text starts a new load. The
 * screen listens to that load and present() turns its state into one page of a stack: skeleton,
 * empty note, list or error. The refresh button and the error page's retry both call reload(),
 * which only invalidates the provider; the outcome comes back through present(). The model holds
 * the tiles, which activate() looks up by row.
 */
#include "features/calls/presentation/recordings_screen.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/application/signed_in_user.h"
#include "features/calls/application/call_repository_provider.h"
#include "features/calls/data/call_repository.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "features/calls/presentation/recording_tile_delegate.h"
#include "features/calls/presentation/recording_tile_model.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/value_notifier.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include "state/future_provider.h"
#include "state/provider_container.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {
namespace {

const QString kPrivacyNote = QStringLiteral(
    "Recordings are stored privately and can only be played through a short-lived link issued per listen. Every "
    "playback is audited, and files are removed automatically once their retention period ends.");

// Kept for the rest of the run, like the page's other state.
const state::NotifierProvider<ValueNotifier<QString>> searchProvider{"recordingsSearch",
                                                                    ValueNotifier<QString>::starting(QString())};

// The watches come before the signed-out return and before the first suspension, so user,
// repository and search text are dependencies even while nobody is signed in.
const state::FutureProvider<std::vector<Recording>> recordingsProvider{
    "recordings", [](state::Ref& ref) -> QCoro::Task<std::vector<Recording>> {
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        const QString search = ref.watch(searchProvider);
        if (!signedIn) {
            co_return std::vector<Recording>();
        }
        // Only a super admin hears everybody's calls; admins too are limited to their own.
        const std::optional<QString> userId =
            signedIn->role == AppRole::superAdmin ? std::nullopt : std::optional<QString>(signedIn->id);
        // The shared pointer lives in the coroutine frame, so this repository stays alive through
        // the suspended load even if its provider makes another one meanwhile.
        QCoro::Task<std::vector<Recording>> loading = repository->recordings(search, userId);
        co_return co_await std::move(loading);
    }};

// Reads the profile once without following it, so a text chosen from the answer stays as it was
// when the page was built. No profile counts as not being a super admin.
bool isSuperAdmin(state::ProviderContainer& container) {
    const std::optional<Profile> profile = container.read(currentProfileProvider);
    return profile && profile->role() == AppRole::superAdmin;
}

}  // namespace

RecordingsScreen::RecordingsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField({.label = std::nullopt,
                              .hint = QStringLiteral("Search number, contact or agent"),
                              .leadingIcon = MaterialIcons::icon(u"search", AppColors::muted()),
                              .hidden = false,
                              .check = {}})),
      m_refresh(new QPushButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"))),
      m_pages(new QStackedWidget),
      m_skeleton(new TableSkeleton(8, 4, nullptr, container.read(uiClockProvider))),
      m_empty(new EmptyState(MaterialIcons::icon(u"mic"), QStringLiteral("No recordings"),
                             QStringLiteral("Recorded calls appear here once Telnyx has finished uploading them."))),
      m_list(new QListView),
      m_model(new RecordingTileModel(this)) {
    m_search->setFixedWidth(280);
    // The kept search text is put back before the signal is connected, so restoring it does not
    // write to the provider again.
    m_search->setText(container.read(searchProvider));
    connect(m_search->input(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_container.notifier(searchProvider).set(text); });
    StyleRoles::apply(m_refresh, StyleRole::Outlined);
    connect(m_refresh, &QPushButton::clicked, this, &RecordingsScreen::reload);
    auto* header = new PageHeader(QStringLiteral("Recordings"),
                                  isSuperAdmin(container) ? QStringLiteral("Call recordings across the platform")
                                                          : QStringLiteral("Recordings of your own calls"),
                                  {m_search, m_refresh});
    auto* note = new InfoNote(kPrivacyNote, MaterialIcons::icon(u"verified_user"));

    m_list->setModel(m_model);
    // The delegate gets the model itself because data() offers only the title and the tooltip, not
    // the whole tile.
    m_list->setItemDelegate(new RecordingTileDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt reports mouse moves only while a button is held, so hovering over a row
    // would go unnoticed.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view take one row's size for the others, so the delegate must keep giving its rows
    // the same size.
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    StyleRoles::apply(m_list, StyleRole::BareList);
    connect(m_list, &QListView::clicked, this, &RecordingsScreen::activate);

    // A stacked widget shows the first page added to it, so the skeleton is up before any other
    // page is chosen.
    m_pages->addWidget(m_skeleton);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_list);
    auto* card = new SectionCard(m_pages, QMargins(0, 4, 0, 4), std::nullopt, {}, true);
    auto* page = new PageBody({header, note, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // Comes last because present() needs the pages, the list and the model set up above. The
    // subscription is kept in the last declared member, which C++ destroys before the other
    // members and before the child widgets.
    m_recordings = container.listen(
        recordingsProvider,
        [this](const state::AsyncValue<std::vector<Recording>>& recordings) { present(recordings); }, true);
}

void RecordingsScreen::present(const state::AsyncValue<std::vector<Recording>>& recordings) {
    // The old error may be running its own "Try again" click, so it goes once control is back.
    if (m_error) {
        // deleteLater() leaves the widget alive until the event loop runs, so the pointer is
        // cleared by hand; otherwise errorState() would still return the old page until then.
        m_error->hide();
        m_error->deleteLater();
        m_error = nullptr;
    }
    recordings.when(
        [this](const std::vector<Recording>& list) {
            const Clock& clock = *m_container.read(uiClockProvider);
            std::vector<RecordingTile> tiles;
            tiles.reserve(list.size());
            for (const Recording& recording : list) {
                tiles.push_back(RecordingTile::of(recording, clock));
            }
            // The model is filled before its page is shown, and for an empty result too: if 12
            // tiles are followed by a search that finds none, rowCount() drops to 0 and the empty
            // page comes up.
            m_model->setTiles(std::move(tiles));
            m_pages->setCurrentWidget(list.empty() ? static_cast<QWidget*>(m_empty) : m_list);
        },
        [this](std::exception_ptr error) {
            // Each failure gets a page of its own, carrying its message. The stack becomes the
            // page's parent and drops it again when the page is deleted.
            m_error = EmptyState::error(AppFailure::from(error).message(), [this] { reload(); });
            m_pages->addWidget(m_error);
            m_pages->setCurrentWidget(m_error);
        },
        [this] { m_pages->setCurrentWidget(m_skeleton); });
}

EmptyState* RecordingsScreen::errorState() const { return m_error; }

void RecordingsScreen::reload() { m_container.invalidate(recordingsProvider); }

void RecordingsScreen::activate(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    // The model is flat, so the row number alone finds the tile. The reference points into the
    // model's vector and holds only until the next setTiles().
    const RecordingTile& tile = m_model->tile(index.row());
    if (tile.playable) {
        RecordingPlayerDialog::show(this, m_container, tile.recordingId, tile.title);
    }
}

}  // namespace zelmo
