#include "shared/widgets/shell/confirm_dialog.h"

#include "shared/widgets/typography.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
    : QDialog(parent), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_confirm(new QPushButton(confirmLabel, this)) {
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(360);
    setMaximumWidth(460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    auto* text = new QLabel(message, this);
    text->setWordWrap(true);
    Typography::setMuted(text);
    column->addWidget(text);
    column->addSpacing(10);

    m_cancel->setProperty("role", QStringLiteral("outlined"));
    m_cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #B91C1C; color: #ffffff; }"
                                            "QPushButton:hover { background: #991B1B; }"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> ConfirmDialog::ask() {
    open();
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

}  // namespace zelmo
