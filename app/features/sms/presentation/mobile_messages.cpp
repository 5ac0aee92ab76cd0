/*
 * Shows the conversations with a button floating over them. setThreads() turns the loading state
 * it is given into rows, an error or a loading display: the rows go to the model, and m_states is
 * told which of the three to show. Clicks and the retry go out as signals, so opening, searching
 * and reloading are up to the receiver. The floating button belongs to no layout, so placeButton()
 * has to put it back in its corner after each resize.
 */
#include "features/sms/presentation/mobile_messages.h"

#include "features/sms/presentation/list_states.h"
#include "features/sms/presentation/painted_list_view.h"
#include "features/sms/presentation/thread_list_model.h"
#include "features/sms/presentation/thread_row_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

// m_states is handed m_view, and members are built in the order the header declares them, so
// m_view must stay declared first. The floating button gets its parent here because no layout will
// adopt it.
MobileMessages::MobileMessages(Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_searchButton(new QPushButton(MaterialIcons::icon(u"search", palette().text().color()), QString())),
      m_view(new PaintedListView(QStringLiteral("Conversations"))),
      m_model(new ThreadListModel(this)),
      m_states(new ListStates(
          ListStates::centredSpinner(&clock),
          new EmptyState(MaterialIcons::icon(u"sms", AppColors::brand()), QStringLiteral("No conversations"),
                         QStringLiteral("Start a chat to send your first message.")),
          m_view, [this] { emit retryRequested(); })),
      m_startChat(
          new QPushButton(MaterialIcons::icon(u"chat_bubble_outline", AppColors::onColor()), QStringLiteral("Start chat"), this)) {
    auto* title = new PlainLabel(QStringLiteral("Messages"));
    QFont large = Typography::headline();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    large.setWeight(QFont::Bold);
    title->setFont(large);
    m_searchButton->setToolTip(QStringLiteral("Search"));
    m_searchButton->setAccessibleName(QStringLiteral("Search"));
    m_searchButton->setFlat(true);
    m_searchButton->setIconSize(QSize(24, 24));
    m_searchButton->setFixedSize(44, 44);
    connect(m_searchButton, &QPushButton::clicked, this, &MobileMessages::searchRequested);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 12, 8, 8);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_searchButton);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new ThreadRowDelegate(*m_model, ThreadRowDelegate::Style::tile, clock, m_view));
    m_view->setUniformItemSizes(true);
    // Room under the last row, so the floating button never hides it.
    m_view->setStyleSheet(
        QStringLiteral("QListView { background: transparent; border: none; padding-bottom: %1px; }").arg(kBottomRoom));
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit threadClicked(m_model->thread(index.row()));
        }
    });

    // The style sheet below selects the button by this name; the two have to change together.
    m_startChat->setObjectName(QStringLiteral("startChat"));
    m_startChat->setIconSize(QSize(20, 20));
    m_startChat->setCursor(Qt::PointingHandCursor);
    m_startChat->setStyleSheet(
        QStringLiteral("QPushButton#startChat { background: %1; color: %2; border: none; border-radius: 16px; "
                       "padding: 14px 20px; font-weight: 600; }")
            .arg(AppColors::brand().name(), AppColors::onColor().name()));
    connect(m_startChat, &QPushButton::clicked, this, &MobileMessages::newMessageRequested);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addWidget(m_states, 1);
    // The layout has just made m_states a child of this widget, which stacks it above the older
    // button; without this it would cover the button.
    m_startChat->raise();
}

void MobileMessages::setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads) {
    // A value is looked for first, so one that also carries an error still shows its rows.
    if (threads.hasValue()) {
        m_model->setThreads(threads.value());
        m_states->showRows(threads.value().empty());
    } else if (threads.hasError()) {
        m_states->showError(threads.error());
    } else {
        m_states->showLoading();
    }
}

void MobileMessages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

void MobileMessages::placeButton() {
    m_startChat->adjustSize();
    // Keeps 16 px to the right and bottom edges: on a 390 x 800 page a 140 x 48 button lands at
    // 234, 736. It then takes 48 + 16 = 64 px from the bottom, which has to stay below
    // kBottomRoom.
    m_startChat->move(width() - m_startChat->width() - 16, height() - m_startChat->height() - 16);
    m_startChat->raise();
}

}  // namespace zelmo
