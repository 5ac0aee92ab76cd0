/*
 * Keeps one row of widgets that works in one of two modes. showPages and showLoadMore each record
 * their mode and numbers, write the summary and leave visibility and enabling to refreshButtons.
 * The busy flag is shared by both modes and cleared by neither, so it lasts until setBusy(false).
 * A click only emits a request; the page shown stays the same until showPages is called again.
 */
#include "shared/widgets/data_table_footer.h"

#include "core/theme/style_role.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>

namespace zelmo {
namespace {

// The fixed English locale groups digits the same way on every system: 1234 becomes 1,234.
QString count(int n) { return QLocale(QLocale::English).toString(n); }

QPushButton* outlined(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    StyleRoles::apply(button, StyleRole::Outlined);
    // In a dialog, Qt would otherwise let the Enter key press this button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

DataTableFooter::DataTableFooter(QWidget* parent, Clock* clock)
    : QWidget(parent),
      m_summary(new PlainLabel({}, this)),
      m_previous(outlined(QStringLiteral("Previous"), this)),
      m_next(outlined(QStringLiteral("Next"), this)),
      m_loadMore(new BusyButton(QStringLiteral("Load more"), palette().color(QPalette::HighlightedText), this, clock)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_summary->setFont(Typography::caption());
    Typography::setMuted(m_summary);
    row->addWidget(m_summary, 1);
    row->addWidget(m_loadMore);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    // m_page is read at the time of the click, so the request is relative to the page last shown.
    connect(m_previous, &QPushButton::clicked, this, [this] { emit pageRequested(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { emit pageRequested(m_page + 1); });
    connect(m_loadMore, &QPushButton::clicked, this, &DataTableFooter::loadMoreRequested);
    hide();
}

void DataTableFooter::showPages(int page, int pageSize, int shownRows, std::optional<int> total) {
    m_paging = true;
    m_page = qMax(0, page);
    const int first = m_page * pageSize;
    const int last = first + shownRows;
    // Without a total, a full page counts as a sign of more: with a page size of 50, 50 rows
    // enable Next and 49 do not.
    m_hasNext = total ? last < *total : shownRows >= pageSize;
    const QString range = shownRows == 0 ? QStringLiteral("0") : count(first + 1) + QChar(0x2013) + count(last);
    m_summary->setText(total ? range + QStringLiteral(" of ") + count(*total) : range);
    refreshButtons();
    show();
}

void DataTableFooter::showLoadMore(int shownRows, bool hasMore, std::optional<int> total) {
    m_paging = false;
    m_hasMore = hasMore;
    m_summary->setText(total ? QStringLiteral("Showing %1 of %2").arg(count(shownRows), count(*total))
                             : QStringLiteral("Showing %1").arg(count(shownRows)));
    refreshButtons();
    show();
}

void DataTableFooter::setBusy(bool busy) {
    m_busy = busy;
    refreshButtons();
}

QString DataTableFooter::summary() const { return m_summary->text(); }

void DataTableFooter::refreshButtons() {
    m_previous->setVisible(m_paging);
    m_next->setVisible(m_paging);
    m_previous->setEnabled(!m_busy && m_page > 0);
    m_next->setEnabled(!m_busy && m_hasNext);
    m_loadMore->setVisible(!m_paging && m_hasMore);
    // While paging, the hidden button is told it is not busy, even if m_busy is set.
    m_loadMore->setBusy(!m_paging && m_busy);
}

}  // namespace zelmo
