#include "features/booking/domain/booking_paste_parser.h"

#include "core/utils/phone/pasted_number.h"
#include "features/booking/domain/booking_schedule_text.h"
#include "features/booking/domain/paste_text.h"

#include "base/person_name.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace zelmo {
namespace {

using namespace paste_text;

constexpr qsizetype kMaxTitle = 30;
constexpr qsizetype kMinKey = 2;
constexpr qsizetype kMaxKey = 20;

bool isKeyChar(QChar c) { return isLetter(c) || c == u' ' || c == u'/' || c == u'#'; }

struct KeyLine {
    QString key;
    QString value;
};

// "KEY: value": 2 to 20 letters, blanks, "/" or "#", optional white space, ":", optional white
// space and the rest of the line. The key comes back upper-cased without blanks.
std::optional<KeyLine> keyLineOf(const QString& line) {
    // The colon is the first character that can be neither in the key nor in the space before it.
    qsizetype colon = 0;
    while (colon < line.size() && (isKeyChar(line[colon]) || isSpace(line[colon]))) {
        ++colon;
    }
    if (colon == line.size() || line[colon] != u':') {
        return std::nullopt;
    }
    // The key runs at least to the last character that is no white space, and may take the blanks
    // after it; all of it must be key characters.
    qsizetype keyEnd = colon;
    while (keyEnd > 0 && isSpace(line[keyEnd - 1])) {
        --keyEnd;
    }
    qsizetype blanksAfter = 0;
    while (keyEnd + blanksAfter < colon && line[keyEnd + blanksAfter] == u' ') {
        ++blanksAfter;
    }
    for (qsizetype i = 0; i < keyEnd; ++i) {
        if (!isKeyChar(line[i])) {
            return std::nullopt;
        }
    }
    if (keyEnd > kMaxKey || std::max(keyEnd, kMinKey) > keyEnd + blanksAfter) {
        return std::nullopt;
    }
    qsizetype valueAt = colon + 1;
    while (valueAt < line.size() && isSpace(line[valueAt])) {
        ++valueAt;
    }
    const QString value = line.mid(valueAt);
    for (const QChar c : value) {
        if (isLineBreak(c)) {
            return std::nullopt;
        }
    }
    return KeyLine{line.left(keyEnd).toUpper().remove(u' '), value};
}

// Each word's first character upper-cased and the rest lower-cased, the words joined by single
// blanks. Cased one code point at a time, so a megabyte of words costs one string.
std::optional<QString> titleCase(const QString& text) {
    QString cased;
    cased.reserve(text.size());
    bool inWord = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
        }
        if (QChar::isSpace(c)) {
            inWord = false;
            continue;
        }
        if (!inWord && !cased.isEmpty()) {
            cased += u' ';
        }
        const char32_t mapped = inWord ? QChar::toLower(c) : QChar::toUpper(c);
        cased += QStringView(QChar::fromUcs4(mapped));
        inWord = true;
    }
    return cased.isEmpty() ? std::nullopt : std::optional(cased);
}

std::optional<QString> civilStatusOf(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString lower = text.toLower().trimmed();
    for (const char* status : {"Single", "Married", "Divorced", "Widowed"}) {
        if (lower.startsWith(QString::fromLatin1(status).toLower())) {
            return QString::fromLatin1(status);
        }
    }
    return titleCase(text);
}

struct AgeParts {
    std::optional<int> age;
    std::optional<QString> ltType;
    std::optional<QString> country;
};

// The next piece of an AGE value from `at` on: pieces end at every "/" or "," and at runs of two or
// more white-space characters, and come trimmed; empty ones are skipped. An empty view at the end.
QStringView nextAgePiece(QStringView text, qsizetype& at) {
    while (at < text.size()) {
        const qsizetype start = at;
        while (at < text.size() && text[at] != u'/' && text[at] != u',' &&
               !(isSpace(text[at]) && at + 1 < text.size() && isSpace(text[at + 1]))) {
            ++at;
        }
        const QStringView piece = text.mid(start, at - start).trimmed();
        while (at < text.size() && (text[at] == u'/' || text[at] == u',' || isSpace(text[at]))) {
            if (text[at] == u'/' || text[at] == u',') {
                ++at;
                break;
            }
            ++at;
        }
        if (!piece.isEmpty()) {
            return piece;
        }
    }
    return {};
}

// The number of the piece's first run of digits when it is an age (1 to 129).
std::optional<int> ageIn(QStringView piece) {
    qsizetype i = 0;
    while (i < piece.size() && !isDigit(piece[i])) {
        ++i;
    }
    if (i == piece.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (; i < piece.size() && isDigit(piece[i]); ++i) {
        value = std::min(value * 10 + (piece[i].unicode() - u'0'), 1000);
    }
    return value >= 1 && value <= 129 ? std::optional(value) : std::nullopt;
}

// The next run of characters that are not white space from `at` on; an empty view at the end.
QStringView nextWord(QStringView text, qsizetype& at) {
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    const qsizetype start = at;
    while (at < text.size() && !isSpace(text[at])) {
        ++at;
    }
    return text.mid(start, at - start);
}

// Goes through the pieces in order: the first that reads as an age is the age, the first two others
// the LT type and the country. Stops once all three are found, since later pieces are dropped.
class AgeReader {
public:
    bool take(QStringView piece) {
        const auto age = m_parts.age ? std::nullopt : ageIn(piece);
        if (age) {
            m_parts.age = age;
        } else if (!m_parts.ltType) {
            m_parts.ltType = piece.toString();
        } else if (!m_parts.country) {
            m_parts.country = piece.toString();
        }
        return m_parts.age && m_parts.country;
    }
    const AgeParts& parts() const { return m_parts; }

private:
    AgeParts m_parts;
};

AgeParts ageOf(const QString& text) {
    AgeReader reader;
    qsizetype at = 0;
    const QStringView first = nextAgePiece(text, at);
    if (first.isEmpty()) {
        return {};
    }
    const QStringView second = nextAgePiece(text, at);
    if (second.isEmpty()) {
        // A single piece is read word by word ("56 LT US").
        qsizetype wordAt = 0;
        for (QStringView word = nextWord(first, wordAt); !word.isEmpty() && !reader.take(word);
             word = nextWord(first, wordAt)) {
        }
        return reader.parts();
    }
    if (!reader.take(first) && !reader.take(second)) {
        for (QStringView piece = nextAgePiece(text, at); !piece.isEmpty() && !reader.take(piece);
             piece = nextAgePiece(text, at)) {
        }
    }
    return reader.parts();
}

// The number written first and the note after it; text that does not start with a number is kept
// whole as the number, for the form to show.
std::pair<std::optional<QString>, std::optional<QString>> numberOf(const QString& text) {
    if (const auto read = PastedNumber::read(text)) {
        return {read->number, read->note};
    }
    return {text, std::nullopt};
}

// The first word (a run between white space, "<", ">", "," and ";") that reads as an address once
// the brackets and quotes around it and the punctuation closing a sentence are taken off
// ("(ann@x.com)." gives "ann@x.com"): something, "@", at least one character, ".", at least one
// character.
std::optional<QString> emailOf(const QString& text) {
    const auto ends = [](QChar c) { return isSpace(c) || c == u'<' || c == u'>' || c == u',' || c == u';'; };
    const auto leading = [](QChar c) { return QStringView(u"([{'\"").contains(c); };
    const auto trailing = [](QChar c) { return QStringView(u".:!?)]}'\"").contains(c); };
    qsizetype start = 0;
    while (start < text.size()) {
        while (start < text.size() && ends(text[start])) {
            ++start;
        }
        qsizetype end = start;
        while (end < text.size() && !ends(text[end])) {
            ++end;
        }
        const qsizetype next = end;
        qsizetype first = start;
        while (first < end && leading(text[first])) {
            ++first;
        }
        while (end > first && trailing(text[end - 1])) {
            --end;
        }
        const QStringView word = QStringView(text).mid(first, end - first);
        const qsizetype at = word.indexOf(u'@');
        if (at > 0 && word.indexOf(u'.', at + 2) >= 0) {
            return word.toString();
        }
        start = next;
    }
    return std::nullopt;
}

std::optional<QString> valueOf(const QHash<QString, QString>& keys, const char* key) {
    const auto found = keys.constFind(QString::fromLatin1(key));
    return found == keys.cend() ? std::nullopt : std::optional(*found);
}

}  // namespace

ParsedBooking BookingPasteParser::parse(const QString& text, const Clock& clock) {
    const QDate today = clock.now().toLocalTime().date();
    ParsedBooking parsed;
    QHash<QString, QString> keys;
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty()) {
            continue;
        }
        if (const auto keyLine = keyLineOf(line)) {
            if (!keyLine->value.isEmpty()) {
                keys.insert(keyLine->key, keyLine->value);
            }
            continue;
        }
        // Upper-casing can lengthen a text ("ß" gives "SS"); the title is checked as it is kept.
        const bool mayBeTitle = !parsed.title && keys.isEmpty() && line.size() <= kMaxTitle;
        const QString title = mayBeTitle ? line.toUpper() : QString();
        if (mayBeTitle && title.size() <= kMaxTitle) {
            parsed.title = title;
        } else {
            parsed.unplaced.append(line);
        }
    }

    if (const auto age = valueOf(keys, "AGE")) {
        const AgeParts parts = ageOf(*age);
        parsed.age = parts.age;
        parsed.ltType = parts.ltType;
        parsed.country = parts.country;
    }
    if (const auto number = valueOf(keys, "NUMBER")) {
        std::tie(parsed.number, parsed.numberNote) = numberOf(*number);
    }
    if (const auto schedule = valueOf(keys, "SCHEDULE")) {
        const BookingScheduleText read = BookingScheduleText::read(*schedule, today);
        parsed.date = read.date;
        parsed.time = read.time;
        parsed.timezone = read.timezone;
    }
    if (const auto name = valueOf(keys, "NAME")) {
        QString tidy = PersonName::tidy(*name);
        parsed.name = tidy.isEmpty() ? std::nullopt : std::optional(std::move(tidy));
    }
    if (const auto status = valueOf(keys, "STATUS")) {
        parsed.civilStatus = civilStatusOf(*status);
    }
    if (const auto email = valueOf(keys, "EMAIL")) {
        parsed.email = emailOf(*email);
    }
    parsed.leadsSource = valueOf(keys, "LEADS");
    parsed.dialer = valueOf(keys, "DIALER");
    parsed.agent = valueOf(keys, "AGENT");
    return parsed;
}

}  // namespace zelmo
