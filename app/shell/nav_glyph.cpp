/*
 * Turns an outlined name into a glyph: "person_outlined" is cut to "person" and becomes
 * "person_outline", while "event_note_outlined" has no twin and becomes "event_note".
 */
#include "shell/nav_glyph.h"

#include <QHash>

namespace zelmo {

QString navGlyph(const QString& name) {
    static const QString suffix = QStringLiteral("_outlined");
    if (!name.endsWith(suffix)) {
        return name;
    }
    static const QHash<QString, QString> outlineTwins{
        {QStringLiteral("person"), QStringLiteral("person_outline")},
        {QStringLiteral("lock"), QStringLiteral("lock_outline")},
    };
    const QString base = name.chopped(suffix.size());
    return outlineTwins.value(base, base);
}

}  // namespace zelmo
