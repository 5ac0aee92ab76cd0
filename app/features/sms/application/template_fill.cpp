/*
 * Builds the merge values a conversation can supply and words the refusal for a text that still
 * holds placeholders. The two halves meet in the blank values: one that is left out keeps its
 * placeholder in the text, where leftOver() then finds it.
 */
#include "features/sms/application/template_fill.h"

#include "features/email/domain/merge_fields.h"

#include "base/person_name.h"

#include <QStringList>

namespace zelmo {
namespace {

// Inserting a blank value would replace the placeholder with nothing and hide the gap from
// leftOver().
void putIfGiven(QHash<QString, QString>& values, const char* key, const QString& value) {
    if (!value.trimmed().isEmpty()) {
        values.insert(QString::fromLatin1(key), value.trimmed());
    }
}

}  // namespace

QHash<QString, QString> TemplateFill::values(const std::optional<QString>& contactName,
                                             const std::optional<QString>& contactNumber,
                                             const std::optional<QString>& companyName) {
    QHash<QString, QString> values;
    const QString name = PersonName::tidy(contactName.value_or(QString()));
    putIfGiven(values, "customer_name", name);
    // Everything before the first space: "Anna Maria Berg" gives "Anna". An empty name gives an
    // empty section, so neither name key is set.
    putIfGiven(values, "first_name", name.section(QLatin1Char(' '), 0, 0));
    putIfGiven(values, "phone_number", contactNumber.value_or(QString()));
    putIfGiven(values, "company_name", companyName.value_or(QString()));
    return values;
}

std::optional<QString> TemplateFill::leftOver(const QString& text) {
    const QStringList keys = MergeFields::placeholderKeys(text);
    if (keys.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("Fill in or remove before sending: ") + MergeFields::written(keys);
}

}  // namespace zelmo
