#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zelmo::gateway {

// Fills the placeholders of a template (whatever stands between "{{" and "}}", read as Placeholders
// reads them everywhere). The text is scanned once, so a filled-in value is never read as a
// placeholder itself; placeholders of unknown keys stay as written.
class MergeTemplate {
public:
    using Values = QList<QPair<QString, QString>>;

    static QString render(const QString& text, const Values& values);
    // The key of every placeholder in `text`, each once, in order of first appearance.
    static QStringList placeholderKeys(const QString& text);
    // The placeholder keys of `text` that `values` cannot fill: keys it does not hold and keys whose
    // value is blank. A text is only sent once this is empty, so no client reads "{{first_name}}" or
    // "Dear ,".
    static QStringList unfilled(const QString& text, const Values& values);
    // The keys written as placeholders, "{{a}}, {{b}}", to name them in a reason.
    static QString listed(const QStringList& keys);
    // For HTML bodies: the same values with <, >, &, " and ' escaped.
    static Values htmlEscaped(const Values& values);
};

}  // namespace zelmo::gateway
