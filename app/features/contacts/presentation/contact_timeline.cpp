/*
 * Follows the timeline provider of one contact and rebuilds the widget's content for each state it
 * reports. present() picks a placeholder, a grey line or a column of blocks, and showOnly() puts
 * it in place of the previous content. Times are worded against the clock read from the container
 * at construction, which must outlive the widget.
 */
#include "features/contacts/presentation/contact_timeline.h"

#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "features/contacts/application/contact_detail_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kBadgeIcon = 14;

// Returned without a parent; showOnly() gives it one by adding it to the column.
PlainLabel* greyLine(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    Typography::setMuted(label);
    return label;
}

}  // namespace

ContactTimeline::ContactTimeline(state::ProviderContainer& container, const QString& contactId, QWidget* parent)
    : QWidget(parent), m_clock(*container.read(uiClockProvider)), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    // Set up after the layout, because the callback adds its content to m_column.
    m_entries = container.listen(
        contactTimelineProvider(contactId),
        [this](const state::AsyncValue<std::vector<TimelineEntry>>& entries) { present(entries); }, true);
}

void ContactTimeline::showOnly(QWidget* content) {
    if (m_content) {
        // deleteLater() keeps the old widget alive until control is back in the event loop, so for
        // that moment it is still in the column.
        m_content->deleteLater();
    }
    m_content = content;
    // Adding the content to the layout makes this widget its parent and so its owner.
    m_column->addWidget(content);
}

void ContactTimeline::present(const state::AsyncValue<std::vector<TimelineEntry>>& entries) {
    // Cleared for every state, so titles() is empty while loading, after an error and for an empty
    // timeline.
    m_titles.clear();
    entries.when(
        [this](const std::vector<TimelineEntry>& list) {
            if (list.empty()) {
                showOnly(greyLine(QStringLiteral("Nothing yet. Calls, messages and notes appear here as they happen.")));
                return;
            }
            // The blocks are collected in a widget of their own so that showOnly() can later
            // replace them all as one.
            auto* blocks = new QWidget;
            auto* column = new QVBoxLayout(blocks);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(14);
            for (const TimelineEntry& entry : list) {
                column->addWidget(block(entry));
                m_titles.append(entry.title);
            }
            showOnly(blocks);
        },
        [this](std::exception_ptr) { showOnly(greyLine(QStringLiteral("Could not load the timeline."))); },
        [this] { showOnly(new TableSkeleton(4, 1, nullptr, &m_clock)); });
}

// Builds the row of one entry, the badge at the left and the texts stacked beside it. The row is
// returned without a parent and taken over by the layout it is added to.
QWidget* ContactTimeline::block(const TimelineEntry& entry) const {
    const QColor color = ThemeColors::of(entry.tone);
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* badge = new TintedBox({.color = color, .fillOpacity = 0.12, .outlineOpacity = 0, .radius = -1});
    badge->setFixedSize(kBadge, kBadge);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new IconView(MaterialIcons::icon(entry.icon), color, kBadgeIcon), 0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* first = new QHBoxLayout;
    auto* title = new PlainLabel(entry.title);
    title->setFont(Typography::strong());
    // The wording is fixed when the block is built; it moves on only when the timeline is
    // presented again.
    auto* when = new PlainLabel(Fmt::relative(entry.time, m_clock));
    when->setFont(Typography::caption());
    Typography::setMuted(when);
    // The stretch gives the title the spare width and pushes the time to the right edge.
    first->addWidget(title, 1);
    first->addWidget(when);
    text->addLayout(first);
    // A missing text and an empty one are treated alike: no label, so no blank line under the
    // title.
    if (entry.body && !entry.body->isEmpty()) {
        auto* body = new ElidedLabel(*entry.body, 3);
        Typography::setMuted(body);
        text->addWidget(body);
    }
    if (entry.agentName) {
        auto* agent = new PlainLabel(*entry.agentName);
        agent->setFont(Typography::caption());
        Typography::setMuted(agent);
        text->addWidget(agent);
    }
    row->addLayout(text, 1);
    return item;
}

}  // namespace zelmo
