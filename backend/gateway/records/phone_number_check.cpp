/*
 * Tests numbers in two stages, first their shape and then the numbering rules of DialableNumber.
 */
#include "records/phone_number_check.h"

#include "phone/dialable_number.h"

#include <QRegularExpression>

namespace zelmo::gateway {

bool PhoneNumberCheck::isE164(const QString& text) {
    // Seven to fifteen digits after the plus, the first not zero: "+1234567" is the shortest
    // match.
    static const QRegularExpression e164(QStringLiteral("^\\+[1-9][0-9]{6,14}$"));
    return e164.match(text).hasMatch();
}

bool PhoneNumberCheck::isDialable(const QString& text) {
    // The text must equal its own normalized form, not merely be convertible to it.
    return isE164(text) && DialableNumber::e164(text.toStdString()) == text.toStdString();
}

}  // namespace zelmo::gateway
