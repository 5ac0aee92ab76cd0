#include "features/client_sheet/presentation/zelmo_row_history.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "features/booking/presentation/widgets/booking_icons.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kPadding = 14;
constexpr int kEntryGap = 6;
constexpr int kIcon = 16;
constexpr int kSkeletonHeight = 40;

PlainLabel* textLine(const QString& text, const std::optional<QColor>& color = std::nullopt) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    if (color) {
        Typography::setTextColor(label, *color);
    }
    return label;
}

}  // namespace

ZelmoRowHistory::ZelmoRowHistory(state::ProviderContainer& container, const QString& rowId, QWidget* parent)
    : QWidget(parent), m_clock(*container.read(uiClockProvider)), m_column(new QVBoxLayout) {
    auto* body = new QWidget;
    m_column->setContentsMargins(0, 0, 0, 0);
    body->setLayout(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(body, QMargins(kPadding, kPadding, kPadding, kPadding), QStringLiteral("Edit history")));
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

void ZelmoRowHistory::showOnly(QWidget* content) {
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_column->addWidget(content);
}

void ZelmoRowHistory::present() {
    m_entries.clear();
    m_message.clear();
    m_changes.when(
        [this](const std::vector<ZelmoRowChange>& changes) {
            if (changes.empty()) {
                m_message = QStringLiteral("No edits recorded yet.");
                PlainLabel* empty = textLine(m_message);
                Typography::setMuted(empty);
                showOnly(empty);
                return;
            }
            auto* list = new QWidget;
            auto* column = new QVBoxLayout(list);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            for (const ZelmoRowChange& change : changes) {
                column->addWidget(entry(change));
            }
            showOnly(list);
        },
        [this](std::exception_ptr error) {
            m_message = AppFailure::from(error).message();
            showOnly(textLine(m_message, AppColors::danger()));
        },
        [this] { showOnly(new Skeleton(kSkeletonHeight, std::nullopt, 6, nullptr, &m_clock)); });
}

QWidget* ZelmoRowHistory::entry(const ZelmoRowChange& change) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, kEntryGap, 0, kEntryGap);
    row->setSpacing(10);
    row->addWidget(new IconView(BookingIcons::icon(BookingIcons::Glyph::edit), AppColors::info(), kIcon), 0, Qt::AlignTop);

    QStringList texts;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    for (const ZelmoFieldChange& field : change.changes) {
        texts << fieldLine(field, m_columns);
        lines->addWidget(textLine(texts.last()));
    }
    row->addLayout(lines, 1);

    texts << change.changedByName.value_or(QStringLiteral("System")) + QStringLiteral("  -  ") +
                 Fmt::relative(change.createdAt, m_clock);
    PlainLabel* author = textLine(texts.last());
    author->setWordWrap(false);
    author->setFont(Typography::caption());
    Typography::setMuted(author);
    row->addWidget(author, 0, Qt::AlignTop);
    m_entries.push_back(texts);
    return item;
}

}  // namespace zelmo
