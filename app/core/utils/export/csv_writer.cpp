/*
 * Turns cells into CSV text, kept in one growing string that bytes() encodes. A cell passes
 * through guarded() first and the quoting second, so that the apostrophe lands inside the quotes.
 */
#include "core/utils/export/csv_writer.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmo {
namespace {

// Digits with an optional minus and an optional fraction: "-12.50" passes, while "+5" and "1e3" do
// not, so "+5" gets the apostrophe.
bool isPlainNumber(const QString& cell) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(cell).hasMatch();
}

bool runsAsFormula(const QString& cell) {
    if (cell.isEmpty() || isPlainNumber(cell)) {
        return false;
    }
    const QChar first = cell.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

bool needsQuotes(const QString& cell) {
    return cell.contains(u',') || cell.contains(u'\r') || cell.contains(u'\n') || cell.contains(u'"') ||
           cell.startsWith(u' ') || cell.endsWith(u' ');
}

QString guarded(const QString& cell) { return runsAsFormula(cell) ? QLatin1Char('\'') + cell : cell; }

QString quoted(const QString& cell) {
    // replace() works in place, hence the copy of the cell.
    return QLatin1Char('"') + QString(cell).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QString CsvWriter::field(const QString& cell) {
    const QString text = guarded(cell);
    return needsQuotes(text) ? quoted(text) : text;
}

void CsvWriter::addRow(const QStringList& cells) { addRow(cells, {}); }

void CsvWriter::addRow(const QStringList& cells, std::initializer_list<qsizetype> quotedColumns) {
    // The break is written before a row, not after it. A flag tells the first row, since m_text
    // also stays empty after a first row without cells.
    if (!m_empty) {
        m_text += QStringLiteral("\r\n");
    }
    m_empty = false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            m_text += u',';
        }
        // Columns count from 0; an index past the end of the row has no effect.
        const bool alwaysQuoted = std::find(quotedColumns.begin(), quotedColumns.end(), i) != quotedColumns.end();
        m_text += alwaysQuoted ? quoted(guarded(cells[i])) : field(cells[i]);
    }
}

QByteArray CsvWriter::bytes() const {
    const QByteArray text = m_text.toUtf8();
    // The mark is added to the result and not to m_text, so bytes() can be called repeatedly, even
    // between rows.
    return m_options.byteOrderMark ? QByteArray("\xEF\xBB\xBF") + text : text;
}

}  // namespace zelmo
