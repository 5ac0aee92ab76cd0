/*
 * Filters a copy of the conversations, taken when the page is built, by what the user types. Each
 * change of the query's text runs search(), which filters m_threads afresh through matching() and
 * gives the result to the list model, so a shortened query brings rows back. The constructor runs
 * search() once itself, as no text change has come yet to fill the list. Picks and the wish to
 * leave go out as signals; the page does not hide itself.
 */
#include "features/sms/presentation/message_search_page.h"

#include "features/sms/presentation/painted_list_view.h"
#include "features/sms/presentation/thread_list_model.h"
#include "features/sms/presentation/thread_row_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QPushButton* toolButton(const QIcon& icon, const QString& tip) {
    auto* button = new QPushButton(icon, QString());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    return button;
}

}  // namespace

MessageSearchPage::MessageSearchPage(std::vector<SmsThread> threads, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_threads(std::move(threads)),
      m_back(toolButton(MaterialIcons::icon(u"arrow_back", palette().text().color()), QStringLiteral("Back"))),
      m_query(new QLineEdit),
      m_clear(toolButton(MaterialIcons::icon(u"close", AppColors::muted()), QStringLiteral("Clear"))),
      m_view(new PaintedListView(QStringLiteral("Conversations"))),
      m_model(new ThreadListModel(this)) {
    setAutoFillBackground(true);
    m_query->setPlaceholderText(QStringLiteral("Search"));
    m_query->setFrame(false);
    connect(m_query, &QLineEdit::textChanged, this, &MessageSearchPage::search);
    // Clearing the field emits textChanged, so this also brings back the full list and hides the
    // button through search().
    connect(m_clear, &QPushButton::clicked, m_query, &QLineEdit::clear);
    connect(m_back, &QPushButton::clicked, this, &MessageSearchPage::closed);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 6, 4, 6);
    bar->addWidget(m_back);
    bar->addWidget(m_query, 1);
    bar->addWidget(m_clear);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new ThreadRowDelegate(*m_model, ThreadRowDelegate::Style::tile, clock, m_view));
    m_view->setUniformItemSizes(true);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            // The row counts within the filtered model: if the query leaves just the third
            // conversation, its row is 0, which in m_threads is another one.
            emit threadClicked(m_model->thread(index.row()));
        }
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(new DividerLine);
    column->addWidget(m_view, 1);
    search();
    m_query->setFocus();
}

std::vector<SmsThread> MessageSearchPage::matching(const std::vector<SmsThread>& threads, const QString& query) {
    // A query of just spaces becomes empty here, and an empty string is contained in any other, so
    // it matches every conversation.
    const QString wanted = query.trimmed().toLower();
    std::vector<SmsThread> found;
    for (const SmsThread& thread : threads) {
        if (thread.contactName.value_or(QString()).toLower().contains(wanted) ||
            thread.contactNumber.contains(wanted)) {
            found.push_back(thread);
        }
    }
    return found;
}

void MessageSearchPage::search() {
    m_clear->setVisible(!m_query->text().isEmpty());
    m_model->setThreads(matching(m_threads, m_query->text()));
}

}  // namespace zelmo
