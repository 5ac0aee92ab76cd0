/*
 * Shows conversations under a search field and reports what the user does with them.
 * ThreadListModel holds the rows, ThreadRowDelegate paints them, and ListStates switches between
 * skeleton, empty state, error and list. Typing only emits searchChanged: no filtering happens
 * here, and the owner passes new results to setThreads.
 */
#include "features/sms/presentation/thread_list.h"

#include "features/sms/presentation/list_states.h"
#include "features/sms/presentation/painted_list_view.h"
#include "features/sms/presentation/thread_list_model.h"
#include "features/sms/presentation/thread_row_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The stretch below the child keeps it at the top when the holder is taller.
QWidget* padded(QWidget* child) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(child);
    column->addStretch(1);
    return holder;
}

}  // namespace

// m_states is built from m_skeleton and m_view, so those two must stay declared before it in the
// class.
ThreadList::ThreadList(Clock& clock, const QString& search, QWidget* parent)
    : QWidget(parent),
      m_search(new TextField({.label = std::nullopt,
                              .hint = QStringLiteral("Search name or number"),
                              .leadingIcon = MaterialIcons::icon(u"search", AppColors::muted()),
                              .hidden = false,
                              .check = {}})),
      m_skeleton(new TableSkeleton(6, 1, nullptr, &clock)),
      m_view(new PaintedListView(QStringLiteral("Conversations"))),
      m_model(new ThreadListModel(this)),
      m_states(new ListStates(
          padded(m_skeleton),
          new EmptyState(MaterialIcons::icon(u"sms", AppColors::brand()), QStringLiteral("No conversations"),
                         QStringLiteral("Messages you send or receive appear here.")),
          m_view, [this] { emit retryRequested(); })) {
    // Set before the signal is connected, so the initial text does not emit searchChanged.
    m_search->setText(search);
    connect(m_search->input(), &QLineEdit::textChanged, this, &ThreadList::searchChanged);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new ThreadRowDelegate(*m_model, ThreadRowDelegate::Style::compact, clock, m_view));
    // Lets the view measure one row for all. It holds because the delegate's height depends on its
    // style alone, not on the thread.
    m_view->setUniformItemSizes(true);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            // The signal passes a reference into the model's vector, valid until the next
            // setThreads that changes the rows.
            emit threadClicked(m_model->thread(index.row()));
        }
    });

    auto* searchBox = new QWidget;
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 12, 12, 12);
    searchRow->addWidget(m_search);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(searchBox);
    column->addWidget(new DividerLine);
    column->addWidget(m_states, 1);
}

// A value is looked at first, so a reload or a failure that still carries one keeps the rows on
// screen. The error and the skeleton appear only when there is nothing to show.
void ThreadList::setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads) {
    if (threads.hasValue()) {
        m_model->setThreads(threads.value());
        m_states->showRows(threads.value().empty());
    } else if (threads.hasError()) {
        m_states->showError(threads.error());
    } else {
        m_states->showLoading();
    }
}

void ThreadList::setSelectedId(const std::optional<QString>& id) { m_model->setSelectedId(id); }

}  // namespace zelmo
