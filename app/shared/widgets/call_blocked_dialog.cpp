#include "shared/widgets/call_blocked_dialog.h"

#include "shared/widgets/typography.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

CallBlockedDialog::CallBlockedDialog(const QString& reason, const QString& statusLabel, const QString& actionLabel,
                                     QWidget* parent)
    : QDialog(parent) {
    const QString title = QStringLiteral("Cannot place the call");
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    auto* reasonLabel = new QLabel(reason, this);
    reasonLabel->setWordWrap(true);
    column->addWidget(reasonLabel);
    auto* status = new QLabel(QStringLiteral("Softphone status: ") + statusLabel, this);
    status->setFont(Typography::caption());
    Typography::setMuted(status);
    column->addWidget(status);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setProperty("role", QStringLiteral("outlined"));
    close->setAutoDefault(false);
    auto* action = new QPushButton(actionLabel, this);
    action->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(action);
    column->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(action, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> CallBlockedDialog::ask() {
    open();
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

}  // namespace zelmo
