/*
 * Looks up palette keys and turns them into the colours that rows and cells are painted with.
 * resolve() gives the base colour, and the row and highlight variants only adjust its opacity.
 */
#include "features/client_sheet/domain/zelmo_row_colors.h"

#include "core/theme/theme_colors.h"

namespace zelmo {
namespace {

// The match is exact and case-sensitive. The pointer leads into the static palette, so it stays
// valid.
const ZelmoRowColors::Entry* find(const QString& key) {
    for (const ZelmoRowColors::Entry& entry : ZelmoRowColors::palette) {
        if (key == QLatin1String(entry.key)) {
            return &entry;
        }
    }
    return nullptr;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

QColor ZelmoRowColors::resolve(const QString& key) {
    const Entry* entry = find(key);
    return entry && entry->tint ? ThemeColors::tint(*entry->tint) : QColor(Qt::transparent);
}

QString ZelmoRowColors::labelFor(const QString& key) {
    const Entry* entry = find(key);
    return entry ? QString::fromUtf8(entry->label) : key;
}

QColor ZelmoRowColors::forBrightness(const QString& key, bool dark) {
    const QColor color = resolve(key);
    // Qt::transparent is black with zero alpha; giving it an opacity would paint a grey shade over
    // uncoloured rows.
    if (color.alpha() == 0) {
        return color;
    }
    return dark ? withOpacity(color, kDarkRowOpacity) : color;
}

QColor ZelmoRowColors::highlight(const QString& key) {
    const QColor color = resolve(key);
    return color.alpha() == 0 ? color : withOpacity(color, kHighlightOpacity);
}

}  // namespace zelmo
