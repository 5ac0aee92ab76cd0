#pragma once

#include <QString>
#include <QTextDocument>

namespace zelmo {

// Tooltips guess markup like labels do. Text that could read as markup is converted so that it shows
// exactly as written; any other text stays as it is, so it reads back unchanged.
inline QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace zelmo
