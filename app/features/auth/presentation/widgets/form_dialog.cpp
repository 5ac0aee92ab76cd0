/*
 * Lays out a fixed-width modal dialog as one column whose optional parts start hidden, and lets
 * subclasses fill it. Fields go into an inner layout and buttons into a row in the order they are
 * added, so secondary actions come before the primary one. Since the width is fixed, only the
 * height follows the content, and fitHeight() recalculates it.
 */
#include "features/auth/presentation/widgets/form_dialog.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

FormDialog::FormDialog(const QString& title, int width, QWidget* parent)
    : QDialog(parent), m_title(new PlainLabel({}, this)), m_message(new PlainLabel({}, this)), m_fields(new QVBoxLayout),
      m_error(new PlainLabel({}, this)), m_actions(new QHBoxLayout) {
    setModal(true);
    setFixedWidth(width);
    setStyleSheet(QStringLiteral("QDialog { background: palette(button); }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(0);
    m_title->setFont(Typography::title());
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message->setWordWrap(true);
    Typography::setMuted(m_message);
    m_message->hide();
    column->addWidget(m_message);
    column->addSpacing(16);
    m_fields->setSpacing(12);
    column->addLayout(m_fields);
    m_error->setWordWrap(true);
    Typography::setTextColor(m_error, AppColors::danger());
    m_error->hide();
    column->addSpacing(10);
    column->addWidget(m_error);
    column->addSpacing(14);
    m_actions->setSpacing(8);
    // The leading stretch takes the spare width and pushes the buttons to the right.
    m_actions->addStretch(1);
    column->addLayout(m_actions);
    setTitle(title);
}

QString FormDialog::title() const { return m_title->text(); }

std::optional<QString> FormDialog::error() const {
    // The label's text is the only record of the error, so an empty text reads as none.
    return m_error->text().isEmpty() ? std::nullopt : std::optional(m_error->text());
}

void FormDialog::setTitle(const QString& title) {
    m_title->setText(title);
    setWindowTitle(title);
}

// An empty message hides the line. The height is left alone here, unlike in setError(), so call
// fitHeight() after changing the message of an open dialog.
void FormDialog::setMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void FormDialog::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    fitHeight();
}

void FormDialog::addField(QWidget* field, Qt::Alignment alignment) { m_fields->addWidget(field, 0, alignment); }

void FormDialog::fitHeight() {
    // Applies pending layout changes first; otherwise the measurement could miss a line that was
    // just shown or hidden.
    layout()->activate();
    // Wrapped labels need more height the narrower they are, so the height is asked for the actual
    // width. At a width of 400 the side margins of 24 leave 352 for the text.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    resize(width(), height);
}

QPushButton* FormDialog::addSecondaryAction(const QString& label) {
    auto* button = new QPushButton(label, this);
    StyleRoles::apply(button, StyleRole::Outlined);
    // Push buttons in a dialog are auto-default, so Enter would press this one while it has the
    // focus; switched off, Enter goes to the default button.
    button->setAutoDefault(false);
    m_actions->addWidget(button);
    return button;
}

void FormDialog::addPrimaryAction(QPushButton* button) {
    button->setParent(this);
    button->setDefault(true);
    m_actions->addWidget(button);
}

}  // namespace zelmo
