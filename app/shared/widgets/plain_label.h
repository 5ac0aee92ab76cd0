#pragma once

#include <QLabel>

namespace zelmo {

// A label that shows its text exactly as given. QLabel guesses markup from the text ("<b>…" turns
// bold, links become live), which must never happen to names, numbers and messages from users.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
};

}  // namespace zelmo
