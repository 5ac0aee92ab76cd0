/*
 * Sets PlainText before the text, so QLabel's markup guess never runs.
 */
#include "shared/widgets/plain_label.h"

namespace zelmo {

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

}  // namespace zelmo
