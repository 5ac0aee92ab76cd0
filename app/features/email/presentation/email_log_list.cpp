/*
 * Shows the delivery log as a card that follows logsProvider. Each value the provider reports goes
 * to m_entries, which chooses what to show and calls the builders given to it in the constructor;
 * list then makes one tile per entry. Retry only invalidates the provider, and the new result
 * arrives through the same subscription. Tiles copy what they show into labels and keep no link to
 * their entry.
 */
#include "features/email/presentation/email_log_list.h"

#include "core/utils/formatters/fmt.h"
#include "features/email/presentation/email_screen_providers.h"
#include "features/email/presentation/widgets/email_font.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 4;
constexpr int kSkeletonColumns = 3;
constexpr int kStatusIcon = 18;
constexpr qreal kTitlePixels = 13;
constexpr qreal kDetailPixels = 11.5;
constexpr qreal kTimePixels = 11;

}  // namespace

// The list builder captures this but is only stored here; tile needs m_container when it runs, and
// that member is set first.
EmailLogList::EmailLogList(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_entries({.list = [this](const std::vector<EmailLogEntry>& entries) { return list(entries); },
                 .empty =
                     [] {
                         return new EmptyState(MaterialIcons::icon(u"outbox", AppColors::brand()),
                                               QStringLiteral("Nothing sent yet"),
                                               QStringLiteral("Confirmation emails appear here as they go out."));
                     },
                 .retry = [&container] { container.invalidate(email_templates::logsProvider); },
                 .shape = {.skeletonRows = kSkeletonRows, .skeletonColumns = kSkeletonColumns, .framed = false},
                 .clock = container.read(uiClockProvider)}) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(m_entries.slot(), QMargins(0, 4, 0, 4), QStringLiteral("Recent deliveries")));
    // m_subscription is the last member of the class and so is destroyed first, while the
    // m_entries its callback uses still exists.
    m_subscription = container.listen(
        email_templates::logsProvider,
        [this](const state::AsyncValue<std::vector<EmailLogEntry>>& logs) { m_entries.show(logs); }, true);
}

// For recipient R, booking B, attempt 2 and error E the line reads "R  -  B  -  attempt 2  -  E".
// The same entry on attempt 1 without an error is just "R  -  B".
QString EmailLogList::detailLine(const EmailLogEntry& entry) {
    QStringList parts;
    // Missing and empty texts are both left out; an empty part would put two separators in a row.
    const auto add = [&parts](const std::optional<QString>& part) {
        if (part && !part->isEmpty()) {
            parts.append(*part);
        }
    };
    add(entry.recipient);
    add(entry.bookingReference);
    if (entry.attempt >= 2) {
        parts.append(QStringLiteral("attempt ") + QString::number(entry.attempt));
    }
    add(entry.errorMessage);
    return parts.join(QStringLiteral("  -  "));
}

// Tiles keep the order of the vector. Nothing is sorted here, so the order has to be right in what
// the provider delivers.
QWidget* EmailLogList::list(const std::vector<EmailLogEntry>& entries) const {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const EmailLogEntry& entry : entries) {
        column->addWidget(tile(entry));
    }
    return list;
}

// Returned without a parent; the column in list adopts it.
QWidget* EmailLogList::tile(const EmailLogEntry& entry) const {
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("emailLogTile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    // Icon and colour both come from the status itself, so this code has no cases of its own for
    // the different statuses.
    row->addWidget(new IconView(MaterialIcons::icon(entry.status.icon(), entry.status.color()), entry.status.color(), kStatusIcon), 0,
                   Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    const QString subject = entry.subject.value_or(QString());
    auto* title = new ElidedLabel(subject.isEmpty() ? QStringLiteral("(no subject)") : subject);
    title->setFont(EmailFont::sized(Typography::body(), kTitlePixels));
    text->addWidget(title);
    auto* detail = new ElidedLabel(detailLine(entry));
    detail->setFont(EmailFont::sized(Typography::body(), kDetailPixels));
    // This is the same test detailLine applies to the error, so the line turns red exactly when an
    // error is part of it.
    const bool failed = entry.errorMessage && !entry.errorMessage->isEmpty();
    Typography::setTextColor(detail, failed ? AppColors::danger() : AppColors::muted());
    text->addWidget(detail);
    row->addLayout(text, 1);

    // An entry without a sending time falls back to its creation time, and "Never" appears only
    // when both are missing. The relative time is worked out when the tile is built and stays as
    // it is until the list is built again.
    const std::optional<QDateTime> when = entry.sentAt ? entry.sentAt : entry.createdAt;
    auto* time = new PlainLabel(when ? Fmt::relative(when, *m_container.read(uiClockProvider)) : QStringLiteral("Never"));
    time->setFont(EmailFont::sized(Typography::body(), kTimePixels));
    Typography::setTextColor(time, AppColors::muted());
    row->addWidget(time, 0, Qt::AlignVCenter);
    return tile;
}

}  // namespace zelmo
