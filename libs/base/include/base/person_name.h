#pragma once

#include <QString>

namespace zelmo {

// A person's name as typed, made fit to address them by. Capitals the user chose are theirs
// ("QA-B Tester", "McDonald", "de la Cruz" stay as typed); only a name typed wholly in lower case or
// wholly in capitals is title-cased, each letter that follows a non-letter starting a word ("john
// smith" gives "John Smith", "MARY O'NEIL" gives "Mary O'Neil"). Either way the text is trimmed and
// its runs of white space become single blanks. The application and the gateway share it, so a
// name reads the same on the screen and in the messages sent to the client.
class PersonName {
public:
    PersonName() = delete;

    static QString tidy(const QString& typed);
};

}  // namespace zelmo
