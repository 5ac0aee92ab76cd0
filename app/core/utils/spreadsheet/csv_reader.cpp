#include "core/utils/spreadsheet/csv_reader.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace zelmo {

namespace {

constexpr std::array<char, 4> kCandidates = {',', ';', '\t', '|'};
constexpr int kSampleLines = 10;
// Slots for recently read fields: enough for the few thousand distinct values a column of names,
// cities or statuses holds, and a small table for a small file.
constexpr qsizetype kMinRecent = 64;
constexpr qsizetype kMaxRecent = 16 * 1024;

char16_t unitAt(QStringView text, qsizetype at) {
    return text[at].unicode();
}
char16_t unitAt(QByteArrayView bytes, qsizetype at) {
    return uchar(bytes[at]);
}
bool contains(QStringView text, char c) {
    return text.contains(QChar(char16_t(c)));
}
bool contains(QByteArrayView bytes, char c) {
    return bytes.contains(c);
}
qsizetype countOf(QStringView text, char c) {
    return text.count(QChar(char16_t(c)));
}
qsizetype countOf(QByteArrayView bytes, char c) {
    return bytes.count(c);
}

template <typename View>
bool isLineBreakAt(View text, qsizetype at) {
    const char16_t c = unitAt(text, at);
    return c == u'\n' || c == u'\r';
}

// The line starting at `from`, and where the next one starts.
template <typename View>
std::pair<View, qsizetype> lineAt(View text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && !isLineBreakAt(text, end)) {
        ++end;
    }
    qsizetype next = end;
    if (next < text.size()) {
        next += (unitAt(text, next) == u'\r' && next + 1 < text.size() && unitAt(text, next + 1) == u'\n') ? 2 : 1;
    }
    return {text.sliced(from, end - from), next};
}

template <typename View>
char detect(View text) {
    std::array<View, kSampleLines> lines;
    int lineCount = 0;
    for (qsizetype pos = 0; pos < text.size() && lineCount < kSampleLines;) {
        const auto [line, next] = lineAt(text, pos);
        lines[size_t(lineCount++)] = line;
        pos = next;
    }
    char best = ',';
    qsizetype bestScore = -1;
    for (const char candidate : kCandidates) {
        if (!contains(text, candidate)) {
            continue;
        }
        qsizetype score = 0;
        qsizetype previous = -1;
        for (int i = 0; i < lineCount; ++i) {
            const qsizetype count = countOf(lines[size_t(i)], candidate);
            if (count == 0) {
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

}  // namespace

CsvReader::CsvReader(QByteArrayView bytes)
    : m_bytes(bytes),
      // Stateless: every field decodes on its own, a broken sequence at its end included.
      // ConvertInitialBom: a U+FEFF that opens a field is text like any other.
      m_decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom),
      m_recent(size_t(std::bit_ceil(quint64(std::clamp(bytes.size() / 16, kMinRecent, kMaxRecent))))) {
    // A tool that marks a file already marked leaves two marks; neither is data.
    while (m_bytes.startsWith("\xEF\xBB\xBF")) {
        m_bytes = m_bytes.sliced(3);
    }
    const auto [first, next] = lineAt(m_bytes, 0);
    if (first.startsWith("sep=") && QString::fromUtf8(first.sliced(4)).size() == 1) {
        m_delimiter = first.sliced(4).toByteArray();
        m_pos = next;
    } else {
        m_delimiter = QByteArray(1, detectDelimiter(m_bytes));
    }
    m_stops[uchar('\n')] = true;
    m_stops[uchar('\r')] = true;
    m_stops[uchar(m_delimiter[0])] = true;
}

QChar CsvReader::detectDelimiter(QStringView text) {
    return QChar(char16_t(detect(text)));
}

char CsvReader::detectDelimiter(QByteArrayView bytes) {
    return detect(bytes);
}

bool CsvReader::next(QStringList& cells) {
    while (m_pos < m_bytes.size()) {
        readRow(cells);
        if (std::any_of(cells.cbegin(), cells.cend(), [](const QString& cell) { return !cell.isEmpty(); })) {
            return true;
        }
    }
    return false;
}

void CsvReader::readRow(QStringList& cells) {
    ++m_row;
    cells = QStringList();
    cells.reserve(m_width);
    const qsizetype size = m_bytes.size();
    for (;;) {
        const qsizetype start = m_pos;
        const bool quoted = m_pos < size && m_bytes[m_pos] == '"';
        if (quoted) {
            skipQuoted();
        }
        while (m_pos < size) {
            const char c = m_bytes[m_pos];
            if (m_stops[uchar(c)] && (c == '\n' || c == '\r' || delimiterAt(m_pos))) {
                break;
            }
            ++m_pos;
        }
        cells.append(cellOf(m_bytes.sliced(start, m_pos - start), quoted));
        if (m_pos >= size) {
            break;
        }
        const char end = m_bytes[m_pos];
        if (end != '\n' && end != '\r') {
            m_pos += m_delimiter.size();
            continue;
        }
        ++m_pos;
        if (end == '\r' && m_pos < size && m_bytes[m_pos] == '\n') {
            ++m_pos;
        }
        break;
    }
    m_width = cells.size();
}

// Past a quoted field's closing quote ("" standing for one quote); an unclosed quote runs to the end.
void CsvReader::skipQuoted() {
    ++m_pos;
    for (;;) {
        const qsizetype quote = m_bytes.indexOf('"', m_pos);
        if (quote < 0) {
            m_pos = m_bytes.size();
            return;
        }
        m_pos = quote + 1;
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == '"') {
            ++m_pos;
            continue;
        }
        return;
    }
}

bool CsvReader::delimiterAt(qsizetype at) const {
    return m_delimiter.size() == 1 ? m_bytes[at] == m_delimiter[0] : m_bytes.sliced(at).startsWith(m_delimiter);
}

QString CsvReader::cellOf(QByteArrayView field, bool quoted) {
    if (field.isEmpty()) {
        return {};
    }
    // Direct-mapped: a repeat of a field still in its slot shares that cell's string; anything else
    // simply takes the slot over, so hostile input can cost misses but never memory.
    Recent& recent = m_recent[qHash(field) & (m_recent.size() - 1)];
    if (recent.bytes != field) {
        recent.bytes = field;
        recent.text = decode(field, quoted);
    }
    return recent.text;
}

QString CsvReader::decode(QByteArrayView field, bool quoted) {
    // Never more UTF-16 units than UTF-8 bytes, and unquoting only shortens.
    QChar* const begin = m_arena.reserve(field.size());
    QChar* end = begin;
    if (!quoted) {
        end = m_decoder.appendToBuffer(end, field);
    } else {
        // Up to the closing quote, "" standing for one quote; anything between the closing quote and
        // the field's end is kept as it stands.
        qsizetype from = 1;
        for (;;) {
            const qsizetype quote = field.indexOf('"', from);
            if (quote < 0) {
                end = m_decoder.appendToBuffer(end, field.sliced(from));
                break;
            }
            end = m_decoder.appendToBuffer(end, field.sliced(from, quote - from));
            if (quote + 1 < field.size() && field[quote + 1] == '"') {
                *end++ = u'"';
                from = quote + 2;
                continue;
            }
            end = m_decoder.appendToBuffer(end, field.sliced(quote + 1));
            break;
        }
    }
    QChar* first = begin;
    while (first < end && first->isSpace()) {
        ++first;
    }
    while (end > first && (end - 1)->isSpace()) {
        --end;
    }
    return m_arena.take(first, end);
}

}  // namespace zelmo
