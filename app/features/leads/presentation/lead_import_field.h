#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmo {

// A field a sheet column can be mapped to: the key of the imported row, its label, the header names
// that are guessed to mean it, and whether an import needs it.
struct LeadField {
    QString key;
    QString label;
    QStringList aliases;
    bool required = false;

    // Phone, full name, email and company, in the order the mapping panel lists them.
    static const QList<LeadField>& all();
    static const QString& phoneKey();
};

}  // namespace zelmo
