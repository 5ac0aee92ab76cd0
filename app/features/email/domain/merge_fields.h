#pragma once

#include "features/email/domain/merge_field.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelmo {

// The placeholders of e-mail and SMS templates: whatever stands between "{{" and "}}", its key
// without the white space at either end ("{{ first_name }}"), read as Placeholders reads them on the
// server too; "{{first name}}" or "{{}}" is a placeholder no field fills. Keys are case-sensitive. Each template kind has its own fixed list of fields; the application fills in
// samples for previews only, and the backend fills in a booking's values when it sends.
class MergeFields {
public:
    MergeFields() = delete;

    // The 17 fields of confirmation e-mails.
    static const std::vector<MergeField>& emailFields();
    // The 9 fields of SMS templates; some of the same values go by other keys than in e-mails.
    static const std::vector<MergeField>& smsFields();

    // The key of every placeholder in `text`, each once, in order of first appearance.
    static QStringList placeholderKeys(const QString& text);
    // The placeholder keys of `text` that none of `fields` knows, each once, in order of first
    // appearance.
    static QStringList unknownPlaceholders(const QString& text, const std::vector<MergeField>& fields);
    // The keys as they are named to the user: each written "{{key}}", joined by ", ".
    static QString written(const QStringList& keys);
    // `text` with each placeholder whose key `values` holds replaced by that value, literally. One
    // pass: a value is never scanned for placeholders itself. Placeholders of other keys, and
    // anything that is no placeholder, stay as written.
    static QString render(const QString& text, const QHash<QString, QString>& values);
    // Each field's key and sample.
    static QHash<QString, QString> samples(const std::vector<MergeField>& fields);
};

}  // namespace zelmo
