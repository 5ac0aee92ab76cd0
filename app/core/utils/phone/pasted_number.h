#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zelmo {

// A phone number written at the start of free text and the note after it, as agents paste them:
// "(212) 555-0107  best after 5pm", "+1 212 555 0107 cell", "212.555.0107 ext 4". The number runs over
// digits and the marks people group them with (blanks, "(", ")", ".", "-", "/") and ends where a whole
// number ends, so that digits of the note ("5pm", "2 kids") never join it.
struct PastedNumber {
    // As written, marks included.
    QString number;
    // What follows the number, without the marks that set it apart; none when nothing follows.
    std::optional<QString> note;

    // None when the text does not start with a valid number ("+", a digit or "(" first).
    static std::optional<PastedNumber> read(QStringView text);
};

}  // namespace zelmo
