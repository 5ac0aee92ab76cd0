/*
 * Asks for a year in a one-field dialog and returns it as a number. "Add" accepts only while
 * value() can read the field, and ask() reads the same value again after the dialog has ended.
 */
#include "features/client_sheet/presentation/zelmo_sheet_year_prompt.h"

#include "shared/widgets/plain_label.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ZelmoSheetYearPrompt::ZelmoSheetYearPrompt(const QString& startText, QWidget* parent)
    : ActionDialog(QStringLiteral("Add a year"), QStringLiteral("Cancel"), QStringLiteral("Add"), parent),
      m_field(new QLineEdit(startText, this)) {
    m_field->setPlaceholderText(QStringLiteral("Year"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    body()->addWidget(new PlainLabel(QStringLiteral("Year"), this));
    body()->addWidget(m_field);
    m_field->setFocus();
    // The direct link would close the prompt whatever the field holds; the handler below puts the
    // check in between.
    disconnect(actionButton(), &QPushButton::clicked, this, &QDialog::accept);
    connect(actionButton(), &QPushButton::clicked, this, [this] {
        if (value()) {
            accept();
        }
    });
}

// " 2025 " gives 2025; an empty field, "20a5" or a number too large for int gives none. No range
// is checked.
std::optional<int> ZelmoSheetYearPrompt::value() const {
    bool ok = false;
    const int number = m_field->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QCoro::Task<std::optional<int>> ZelmoSheetYearPrompt::ask(QWidget* parent, QString startText) {
    QPointer<ZelmoSheetYearPrompt> prompt = new ZelmoSheetYearPrompt(startText, parent);
    // Qualified because the static ask() of this class hides the inherited one.
    QCoro::Task<bool> asking = prompt->ActionDialog::ask();
    const bool added = co_await std::move(asking);
    std::optional<int> year;
    // Null if the prompt was destroyed during the wait; then there is nothing to read or delete.
    if (prompt) {
        if (added) {
            year = prompt->value();
        }
        prompt->deleteLater();
    }
    co_return year;
}

}  // namespace zelmo
