/*
 * Judges a typed phone number in two places, both resting on ContactPhoneNumber::stored():
 * refresh() updates the helper line and icon on each change of the text, and problem() is the
 * check handed to the base class. Both trim first, so they judge the same text.
 */
#include "features/contacts/presentation/contact_phone_field.h"

#include "features/contacts/domain/contact_phone_number.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QLineEdit>

namespace zelmo {

// The star goes only on the visible label; the check keeps the plain one, so a required "Mobile"
// is shown as "Mobile *" and reported as "Mobile is required".
ContactPhoneField::ContactPhoneField(const QString& label, bool required, QWidget* parent)
    : TextField({.label = required ? label + QStringLiteral(" *") : label,
                 .hint = QString(),
                 .leadingIcon = QIcon(),
                 .hidden = false,
                 .check = [label, required](const QString& text) { return problem(label, required, text); }},
                parent) {
    input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(input(), &QLineEdit::textChanged, this, &ContactPhoneField::refresh);
    // textChanged fires only on a change, so the first state is set by hand.
    refresh();
}

std::optional<QString> ContactPhoneField::problem(const QString& label, bool required, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        return ContactPhoneNumber::stored(trimmed) ? std::nullopt : std::optional(QStringLiteral("Not a dialable number"));
    }
    return required ? std::optional(label + QStringLiteral(" is required")) : std::nullopt;
}

void ContactPhoneField::refresh() {
    const QString trimmed = text().trimmed();
    // An empty field shows no helper and no icon, even when it is required; only problem() reports
    // that.
    if (trimmed.isEmpty()) {
        setHelper(QString(), AppColors::muted());
        setStatusIcon(QIcon());
        return;
    }
    if (const std::optional<QString> e164 = ContactPhoneNumber::stored(trimmed)) {
        setHelper(QStringLiteral("Stored as ") + *e164, AppColors::muted());
        setStatusIcon(MaterialIcons::icon(u"check_circle", AppColors::success()));
    } else {
        setHelper(QStringLiteral("Not recognised as a dialable number"), AppColors::danger());
        setStatusIcon(MaterialIcons::icon(u"error_outline", AppColors::danger()));
    }
}

}  // namespace zelmo
