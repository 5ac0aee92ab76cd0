#include "core/utils/spreadsheet/csv_reader.h"

#include <algorithm>
#include <array>

namespace zelmo {

namespace {

constexpr std::array<char16_t, 4> kCandidates = {u',', u';', u'\t', u'|'};
constexpr int kSampleLines = 10;

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The line starting at `from`, and where the next one starts.
std::pair<QStringView, qsizetype> lineAt(QStringView text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && !isLineBreak(text[end])) {
        ++end;
    }
    qsizetype next = end;
    if (next < text.size()) {
        next += (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n') ? 2 : 1;
    }
    return {text.sliced(from, end - from), next};
}

}  // namespace

CsvReader::CsvReader(QStringView text) : m_text(text) {
    const auto [first, next] = lineAt(text, 0);
    if (first.size() == 5 && first.startsWith(u"sep=")) {
        m_delimiter = first[4];
        m_pos = next;
    } else {
        m_delimiter = detectDelimiter(text);
    }
}

QChar CsvReader::detectDelimiter(QStringView text) {
    std::array<QStringView, kSampleLines> lines;
    int lineCount = 0;
    for (qsizetype pos = 0; pos < text.size() && lineCount < kSampleLines;) {
        const auto [line, next] = lineAt(text, pos);
        lines[size_t(lineCount++)] = line;
        pos = next;
    }
    QChar best = u',';
    qsizetype bestScore = -1;
    for (const char16_t candidate : kCandidates) {
        if (!text.contains(candidate)) {
            continue;
        }
        qsizetype score = 0;
        qsizetype previous = -1;
        for (int i = 0; i < lineCount; ++i) {
            const qsizetype count = lines[size_t(i)].count(candidate);
            if (lines[size_t(i)].isEmpty() || count == 0) {
                continue;
            }
            score += count + (count == previous ? 2 : 0);
            previous = count;
        }
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

bool CsvReader::next(QStringList& cells) {
    while (m_pos < m_text.size()) {
        readRow(cells);
        if (std::any_of(cells.cbegin(), cells.cend(), [](const QString& cell) { return !cell.isEmpty(); })) {
            return true;
        }
    }
    return false;
}

void CsvReader::readRow(QStringList& cells) {
    cells = QStringList();
    cells.reserve(m_width);
    for (;;) {
        if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
            cells.append(readQuoted());
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != m_delimiter && !isLineBreak(m_text[m_pos])) {
                ++m_pos;
            }
            cells.append(m_text.sliced(start, m_pos - start).toString());
        }
        if (m_pos >= m_text.size()) {
            break;
        }
        const QChar end = m_text[m_pos++];
        if (end == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') {
            ++m_pos;
        }
        if (end != m_delimiter) {
            break;
        }
    }
    m_width = cells.size();
}

// A field that opens with a quote: up to the closing quote, "" standing for one quote; anything
// between the closing quote and the next delimiter or line break is kept as it stands. An unclosed
// quote runs to the end of the text.
QString CsvReader::readQuoted() {
    QString field;
    ++m_pos;
    for (;;) {
        const qsizetype quote = m_text.indexOf(u'"', m_pos);
        if (quote < 0) {
            field.append(m_text.sliced(m_pos));
            m_pos = m_text.size();
            return field;
        }
        field.append(m_text.sliced(m_pos, quote - m_pos));
        m_pos = quote + 1;
        if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
            field.append(u'"');
            ++m_pos;
            continue;
        }
        break;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != m_delimiter && !isLineBreak(m_text[m_pos])) {
        ++m_pos;
    }
    field.append(m_text.sliced(start, m_pos - start));
    return field;
}

}  // namespace zelmo
