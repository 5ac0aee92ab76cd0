/*
 * Shows a booking's status changes in a card that follows the history provider. The constructor
 * builds the card and then subscribes; each update goes to present(), which switches the card
 * between loading, error, an empty message and the list. line() draws one change, and moveText()
 * gives the wording shared by the drawn line and the m_moves list. Changes appear in the order the
 * provider delivers them, as nothing is sorted here.
 */
#include "features/booking/presentation/booking_detail_history.h"

#include "core/theme/icon_size.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "features/booking/application/booking_detail_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/loading_card.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kPlaceholderHeight = 14;

// A change with no earlier status, such as a first entry, reads as the new status alone, without
// an arrow.
QString moveText(const BookingStatusChange& change) {
    return change.fromStatus ? change.fromStatus->label() + QStringLiteral(" -> ") + change.toStatus.label()
                             : change.toStatus.label();
}

}  // namespace

BookingDetailHistory::BookingDetailHistory(state::ProviderContainer& container, const QString& bookingId, QWidget* parent)
    : QWidget(parent),
      m_clock(*container.read(uiClockProvider)),
      m_card(new LoadingCard(QStringLiteral("History"), QMargins(16, 12, 16, 12), kPlaceholderHeight, m_clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    // Subscribes only once the card exists, because present() writes to it. The callback holds a
    // bare this pointer, so the subscription must not outlast the widget.
    m_changes = container.listen(
        bookingDetailHistoryProvider(bookingId),
        [this](const state::AsyncValue<std::vector<BookingStatusChange>>& changes) { present(changes); }, true);
}

void BookingDetailHistory::present(const state::AsyncValue<std::vector<BookingStatusChange>>& changes) {
    // Cleared before the state is looked at, so that loading, an error or an empty list leaves no
    // moves from an earlier update.
    m_moves.clear();
    // Just one of the three callbacks runs, in the order data, error, loading.
    changes.when(
        [this](const std::vector<BookingStatusChange>& list) {
            // An empty history is a normal result and gets a plain message, unlike a failure,
            // which is shown in the danger colour.
            if (list.empty()) {
                m_card->showMessage(QStringLiteral("No changes recorded yet."));
                return;
            }
            auto* lines = new QWidget;
            auto* column = new QVBoxLayout(lines);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            for (const BookingStatusChange& change : list) {
                column->addWidget(line(change));
                // Added in step with the lines, so entry n of m_moves is the text of line n in the
                // card.
                m_moves << moveText(change);
            }
            m_card->showContent(lines);
        },
        [this](std::exception_ptr error) {
            m_card->showMessage(AppFailure::from(error).message(), AppColors::danger());
        },
        [this] { m_card->showLoading(); });
}

// Icon on the left, move and optional note in the middle, author and time on the right. The icon
// and its colour come from the status moved to, not the one left. The widget is returned without a
// parent and the caller's layout adopts it.
QWidget* BookingDetailHistory::line(const BookingStatusChange& change) const {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconView(MaterialIcons::icon(change.toStatus.icon()), change.toStatus.color(), IconSize::medium), 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* move = new PlainLabel(moveText(change));
    move->setFont(Typography::strong());
    text->addWidget(move);
    if (change.note && !change.note->isEmpty()) {
        auto* note = new PlainLabel(*change.note);
        note->setWordWrap(true);
        text->addWidget(note);
    }
    row->addLayout(text, 1);

    // "System" stands in only when no name is recorded; a name that is present but empty is shown
    // as it is.
    const QString who = change.changedByName.value_or(QStringLiteral("System"));
    auto* when = new PlainLabel(who + QStringLiteral("  -  ") + Fmt::relative(change.createdAt, m_clock));
    when->setFont(Typography::caption());
    Typography::setMuted(when);
    // Lets a long name be cut in a narrow panel, since a label that does not wrap would otherwise
    // demand its full text width.
    when->setMinimumWidth(1);
    row->addWidget(when, 0, Qt::AlignTop);
    return item;
}

}  // namespace zelmo
