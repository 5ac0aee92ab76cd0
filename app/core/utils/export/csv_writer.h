#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace zelmo {

// Builds a comma-separated file (RFC 4180) in UTF-8: rows joined by CR LF, no line break after the
// last row. A field is enclosed in double quotes, with its quotes doubled, only when it holds a
// comma, a CR, a LF or a double quote, or begins or ends with a blank.
//
// Spreadsheet programs run a cell that begins with "=", "+", "-", "@", a tab or a CR as a formula,
// so such a cell gets a leading apostrophe and stays text. A plain number ("-12.50") is left as it
// is: it cannot be a formula, and a negative amount must stay a number.
class CsvWriter {
public:
    struct Options {
        // Starts the file with the UTF-8 byte-order mark (EF BB BF), by which some spreadsheet
        // programs recognise UTF-8.
        bool byteOrderMark = false;
    };

    CsvWriter() = default;
    explicit CsvWriter(Options options) : m_options(options) {}

    void addRow(const QStringList& cells);
    // The same, with the cells at `quotedColumns` enclosed in quotes whatever they hold, for files
    // whose free-text column is quoted on every line.
    void addRow(const QStringList& cells, std::initializer_list<qsizetype> quotedColumns);
    QByteArray bytes() const;

    // One cell as written: guarded, then quoted when it needs to be.
    static QString field(const QString& cell);

private:
    Options m_options;
    QString m_text;
    bool m_empty = true;
};

}  // namespace zelmo
