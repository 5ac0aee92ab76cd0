#pragma once

#include "core/utils/spreadsheet/text_arena.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

namespace zelmo {

// Comma-separated UTF-8 text, row by row, read straight from its bytes. Fields are split at one
// delimiter: the one a first line "sep=X" names (that line is not data), else the one
// detectDelimiter picks. A field that starts with a double quote may hold the delimiter, line breaks
// and doubled quotes; rows end at CR LF, CR or LF. Malformed UTF-8 becomes U+FFFD. Values stay text
// but come trimmed of white space.
//
// Cells share large blocks of text (TextArena), and a field whose bytes repeat one seen recently
// shares that earlier cell's string, so that a big file costs neither an allocation per cell nor
// memory for every repeated value.
class CsvReader {
public:
    // `bytes` must outlive the reader. Leading byte-order marks are not data.
    explicit CsvReader(QByteArrayView bytes);

    // Moves to the next row that has a non-empty cell and puts its cells in `cells`; false at the end.
    bool next(QStringList& cells);
    // The row of the cells `next` gave last, counted from 1 as a spreadsheet program shows the file:
    // blank lines count, a line break inside quotes does not, and a "sep=" line is no row.
    qint64 rowNumber() const { return m_row; }

    // Scores comma, semicolon, tab and vertical bar over the first ten lines (empty ones skipped):
    // each line where a candidate occurs adds its count, plus 2 when the count repeats that of the
    // previous line where it occurred. The best score wins, the earlier candidate on a tie; comma
    // when none occurs. The same rule over decoded text and over UTF-8 bytes.
    static QChar detectDelimiter(QStringView text);
    static char detectDelimiter(QByteArrayView bytes);

private:
    // A recently read field: its bytes and the cell made of them.
    struct Recent {
        QByteArrayView bytes;
        QString text;
    };

    void readRow(QStringList& cells);
    void skipQuoted();
    bool delimiterAt(qsizetype at) const;
    QString cellOf(QByteArrayView field, bool quoted);
    QString decode(QByteArrayView field, bool quoted);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    QByteArray m_delimiter;   // UTF-8 of one character
    std::array<bool, 256> m_stops = {};  // bytes that may end an unquoted field
    qsizetype m_width = 0;    // of the last row, to size the next
    qint64 m_row = 0;
    QStringDecoder m_decoder;
    TextArena m_arena;
    std::vector<Recent> m_recent;
};

}  // namespace zelmo
