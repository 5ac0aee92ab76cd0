#pragma once

#include <QString>

namespace zelmo {

// The length and billing line under a template body: "161 chars  -  2 segments", with a Unicode
// mark when the body cannot go out in the GSM alphabet. Lengths are UTF-16 code units, as typed.
class SmsTemplatesCounter {
public:
    SmsTemplatesCounter() = delete;

    // The row's short form ("  -  unicode").
    static QString rowLine(const QString& body);
    // The editor's form, which also says what a Unicode segment holds ("  -  unicode (70/segment)").
    static QString editorLine(const QString& body);
};

}  // namespace zelmo
