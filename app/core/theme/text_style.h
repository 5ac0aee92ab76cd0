#pragma once

#include <QFont>

namespace zelmo {

// The type scale, derived from the application font so that it follows the theme.
enum class TextStyle {
    Headline,  // page titles
    Title,     // card titles, dialog titles
    Body,
    Strong,    // body size, semi-bold
    Caption,   // small secondary text
    Overline,  // small bold upper-case labels
    Figure,    // statistic values
};

class TextStyles {
public:
    TextStyles() = delete;

    static QFont font(TextStyle style);
};

}  // namespace zelmo
