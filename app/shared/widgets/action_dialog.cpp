#include "shared/widgets/action_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ActionDialog::ActionDialog(const QString& title, const QString& dismissLabel, const QString& actionLabel, QWidget* parent)
    : QDialog(parent),
      m_body(new QVBoxLayout),
      m_dismiss(new QPushButton(dismissLabel, this)),
      m_action(new QPushButton(actionLabel, this)) {
    setWindowTitle(title);
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    // One line however long the title (it may carry a name): cut with its whole text in the tool tip.
    auto* heading = new ElidedLabel(title, 1, this);
    heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    m_body->setSpacing(10);
    column->addLayout(m_body);
    column->addSpacing(8);

    StyleRoles::apply(m_dismiss, StyleRole::Outlined);
    m_dismiss->setAutoDefault(false);
    m_action->setDefault(true);
    // The buttons stay in view below the content, which scrolls when the window is too short for it.
    auto* footer = new QWidget(this);
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_dismiss);
    buttons->addWidget(m_action);
    column->addWidget(footer);
    FitToWindow::keepBelowContent(footer);

    connect(m_dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
}

void ActionDialog::bodyChanged() { FitToWindow::refit(this); }

QCoro::Task<bool> ActionDialog::ask() {
    open();
    const int result = co_await whileAlive(this, dialogEnd(this));
    co_return result == QDialog::Accepted;
}

}  // namespace zelmo
