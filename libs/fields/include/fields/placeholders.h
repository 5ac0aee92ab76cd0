#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#ifdef QT_CORE_LIB
#include <QString>
#include <QStringList>
#include <QStringView>
#endif

namespace zelmo {

// The placeholders of a message template: whatever stands between "{{" and the next "}}" is one,
// whatever it holds (blanks, dots, dashes, nothing, any script, invisible characters). Its key is that
// inner text without the white space at either end, so "{{ first_name }}" is "first_name" and
// "{{first name}}", "{{}}" and "{{first_name<zero-width space>}}" are placeholders whose keys no
// template knows. A text that still holds one is never sent.
//
// Plain C++ on purpose: the template editors, the composer, the gateway and the database all read
// placeholders with this source.
class Placeholders {
public:
    struct Span {
        std::size_t start = 0;  // at the first "{"
        std::size_t end = 0;    // just past the last "}"
        std::u16string_view key;
    };

    Placeholders() = delete;

    // Every placeholder of `text`, in order; they never overlap.
    static std::vector<Span> find(std::u16string_view text);
    // Whether the text holds any placeholder. The UTF-8 form is the database's.
    static bool any(std::u16string_view text);
    static bool any(std::string_view utf8);

#ifdef QT_CORE_LIB
    // The key of every placeholder in `text`, each once, in order of first appearance.
    static QStringList keys(QStringView text) {
        QStringList keys;
        for (const Span& span : find(utf16(text))) {
            const QString key = QString::fromUtf16(span.key.data(), static_cast<qsizetype>(span.key.size()));
            if (!keys.contains(key)) {
                keys.append(key);
            }
        }
        return keys;
    }
    static bool any(QStringView text) { return any(utf16(text)); }
    // `text` with each placeholder that `value` fills (it returns a value for its key) replaced by that
    // value, literally, in one pass: a value is never read for placeholders itself. The others stay.
    template <class Lookup>
    static QString render(QStringView text, Lookup value) {
        QString rendered;
        std::size_t copied = 0;
        for (const Span& span : find(utf16(text))) {
            const auto filled =
                value(QString::fromUtf16(span.key.data(), static_cast<qsizetype>(span.key.size())));
            if (!filled) {
                continue;
            }
            rendered += text.mid(static_cast<qsizetype>(copied), static_cast<qsizetype>(span.start - copied));
            rendered += *filled;
            copied = span.end;
        }
        rendered += text.mid(static_cast<qsizetype>(copied));
        return rendered;
    }
    // Keys as they are named to people: each written "{{key}}", joined by ", ".
    static QString written(const QStringList& keys) {
        QStringList written;
        for (const QString& key : keys) {
            written.append(QStringLiteral("{{") + key + QStringLiteral("}}"));
        }
        return written.join(QStringLiteral(", "));
    }

private:
    static std::u16string_view utf16(QStringView text) {
        return {text.utf16(), static_cast<std::size_t>(text.size())};
    }
#endif
};

}  // namespace zelmo
