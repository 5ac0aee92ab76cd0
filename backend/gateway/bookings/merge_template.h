#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace zelmo::gateway {

// Fills the {{ key }} placeholders of a template (letters, digits and underscores between double
// braces, blanks allowed inside the braces). The text is scanned once, so a filled-in value is never
// read as a placeholder itself; placeholders of unknown keys stay as written.
class MergeTemplate {
public:
    using Values = QList<QPair<QString, QString>>;

    static QString render(const QString& text, const Values& values);
    // For HTML bodies: the same values with <, >, &, " and ' escaped.
    static Values htmlEscaped(const Values& values);
};

}  // namespace zelmo::gateway
