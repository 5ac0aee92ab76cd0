#pragma once

#include <QStringView>

namespace zelmo::xlsx {

// What a cell's number format says about how to read its number.
class NumberFormat {
public:
    NumberFormat() = delete;

    enum class Kind {
        Number,
        Date,
        DateTime,
        // Time of day: the fraction of the serial.
        Time,
        // Elapsed time ([h]:mm:ss and friends): the whole serial as a span.
        Elapsed,
    };

    // A built-in format (ids below 164 that the styles part need not spell out).
    static Kind ofBuiltIn(int id);
    // A format code such as "yyyy-mm-dd" or "[h]:mm:ss". Only the first section (before ';') counts;
    // quoted text, escaped characters, colours, conditions and locale tags are not format letters.
    static Kind ofCode(QStringView code);
};

}  // namespace zelmo::xlsx
