/*
 * Follows the edit history of one row and redraws a card from each result. The listener stores the
 * latest value in m_changes and calls present(); setColumns() calls it too, so new labels rebuild
 * the list from the stored value without a new load. While it builds the widgets, present() also
 * records their texts in m_entries and m_message.
 */
#include "features/client_sheet/presentation/zelmo_row_history.h"

#include "core/theme/icon_size.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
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

constexpr int kPadding = 14;
constexpr int kEntryGap = 6;
constexpr int kSkeletonHeight = 40;

PlainLabel* textLine(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// m_clock is declared before m_card and is therefore bound before the card's constructor receives
// it; swapping the two members would break that.
ZelmoRowHistory::ZelmoRowHistory(state::ProviderContainer& container, const QString& rowId, QWidget* parent)
    : QWidget(parent),
      m_clock(*container.read(uiClockProvider)),
      m_card(new LoadingCard(QStringLiteral("Edit history"), QMargins(kPadding, kPadding, kPadding, kPadding), kSkeletonHeight,
                             m_clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    // m_subscription is the last member and so is destroyed first, while the members its callback
    // writes to still exist.
    m_subscription = container.listen(
        ZelmoRowDetail::_historyProvider(rowId),
        [this](const state::AsyncValue<std::vector<ZelmoRowChange>>& changes) {
            m_changes = changes;
            present();
        },
        true);
}

void ZelmoRowHistory::setColumns(std::vector<ZelmoColumn> columns) {
    m_columns = std::move(columns);
    present();
}

// The first column whose key matches gives the label; a field with no matching column keeps its
// raw key. A change of "status" reads "Status: Booked -> Cancelled" with its column known and
// "status: Booked -> Cancelled" without it.
QString ZelmoRowHistory::fieldLine(const ZelmoFieldChange& change, const std::vector<ZelmoColumn>& columns) {
    QString label = change.field;
    for (const ZelmoColumn& column : columns) {
        if (column.key == change.field) {
            label = column.label;
            break;
        }
    }
    return label + QStringLiteral(": ") + ZelmoFieldChange::_display(change.from) + QStringLiteral(" -> ") +
           ZelmoFieldChange::_display(change.to);
}

void ZelmoRowHistory::present() {
    // Both are cleared up front because a result fills at most one of them: changes fill m_entries
    // through entry(), an empty list or a failure sets m_message, and loading leaves both empty.
    m_entries.clear();
    m_message.clear();
    m_changes.when(
        [this](const std::vector<ZelmoRowChange>& changes) {
            if (changes.empty()) {
                m_message = QStringLiteral("No edits recorded yet.");
                m_card->showMessage(m_message);
                return;
            }
            auto* list = new QWidget;
            auto* column = new QVBoxLayout(list);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            for (const ZelmoRowChange& change : changes) {
                column->addWidget(entry(change));
            }
            m_card->showContent(list);
        },
        [this](std::exception_ptr error) {
            m_message = AppFailure::from(error).message();
            m_card->showMessage(m_message, AppColors::danger());
        },
        [this] { m_card->showLoading(); });
}

// Besides building the widget, this appends its texts to m_entries, so it must run once per change
// and in display order.
QWidget* ZelmoRowHistory::entry(const ZelmoRowChange& change) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, kEntryGap, 0, kEntryGap);
    row->setSpacing(10);
    row->addWidget(new IconView(MaterialIcons::icon(u"edit"), AppColors::info(), IconSize::small), 0, Qt::AlignTop);

    QStringList texts;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    for (const ZelmoFieldChange& field : change.changes) {
        texts << fieldLine(field, m_columns);
        lines->addWidget(textLine(texts.last()));
    }
    row->addLayout(lines, 1);

    // The age is fixed text, computed when the entry is built; it moves on only when present()
    // runs again.
    texts << change.changedByName.value_or(QStringLiteral("System")) + QStringLiteral("  -  ") +
                 Fmt::relative(change.createdAt, m_clock);
    PlainLabel* author = textLine(texts.last());
    // textLine() turns wrapping on. The author stays on one line, and the field lines, which have
    // the stretch, wrap in the remaining width.
    author->setWordWrap(false);
    author->setFont(Typography::caption());
    Typography::setMuted(author);
    row->addWidget(author, 0, Qt::AlignTop);
    m_entries.push_back(texts);
    return item;
}

}  // namespace zelmo
