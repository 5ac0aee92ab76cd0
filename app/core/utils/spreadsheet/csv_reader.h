#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zelmo {

// Comma-separated text, row by row. Fields are split at one delimiter: the one a first line
// "sep=X" names (that line is not data), else the one detectDelimiter picks. A field that starts
// with a double quote may hold the delimiter, line breaks and doubled quotes; rows end at CR LF, CR
// or LF. Values stay text, untrimmed.
class CsvReader {
public:
    // `text` must outlive the reader.
    explicit CsvReader(QStringView text);

    // Moves to the next row that has a non-empty cell and puts its cells in `cells`; false at the end.
    bool next(QStringList& cells);

    // Scores comma, semicolon, tab and vertical bar over the first ten lines (empty ones skipped):
    // each line where a candidate occurs adds its count, plus 2 when the count repeats that of the
    // previous line where it occurred. The best score wins, the earlier candidate on a tie; comma
    // when none occurs.
    static QChar detectDelimiter(QStringView text);

private:
    void readRow(QStringList& cells);
    QString readQuoted();

    QStringView m_text;
    qsizetype m_pos = 0;
    QChar m_delimiter;
    qsizetype m_width = 0;  // of the last row, to size the next
};

}  // namespace zelmo
