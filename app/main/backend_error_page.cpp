/*
 * Lays out a card with the failure reason and a retry button. The page does not retry by itself:
 * the click is passed on as retryRequested() for its creator to handle.
 */
#include "main/backend_error_page.h"

#include "core/theme/style_role.h"
#include "main/light_theme.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

BackendErrorPage::BackendErrorPage(const QString& reason, QWidget* parent)
    : QWidget(parent), m_retry(new QPushButton(QStringLiteral("Try again"))) {
    auto* card = new QFrame;
    StyleRoles::apply(card, StyleRole::Card);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    auto* title = new PlainLabel(QStringLiteral("The application could not connect to its backend"));
    StyleRoles::apply(title, StyleRole::Title);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* detail = new PlainLabel(reason);
    detail->setObjectName(QStringLiteral("reason"));
    StyleRoles::apply(detail, StyleRole::Error);
    detail->setWordWrap(true);
    // Lets the user select the reason and copy it.
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(detail);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QPushButton::clicked, this, &BackendErrorPage::retryRequested);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The large stretch gives the card nearly all the width until it reaches its maximum. With
    // 1020 pixels to share, it takes 520 and leaves 250 on each side.
    row->addWidget(card, 100);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(row);
    // Twice the stretch of the top places the card above the middle: 300 spare pixels become 100
    // above and 200 below.
    layout->addStretch(2);
    useLightTheme(*this);
}

}  // namespace zelmo
