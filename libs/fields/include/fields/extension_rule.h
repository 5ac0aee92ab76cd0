#pragma once

#include <string_view>

#ifdef QT_CORE_LIB
#include <QString>
#include <QStringView>

#include <optional>
#endif

namespace zelmo {

// An extension is what a caller keys in on a phone's keypad: two to six digits 0-9, nothing else. A
// text holding anything more is refused as it stands, never cut down to its digits.
//
// Plain C++ on purpose: the user form, the gateway and the database's check of the column compile this
// very source.
class ExtensionRule {
public:
    static constexpr int kMinDigits = 2;
    static constexpr int kMaxDigits = 6;
    // What a refused extension is told, under the field and from the server alike.
    static constexpr std::string_view kProblem = "Use 2 to 6 digits";

    ExtensionRule() = delete;

    static bool isValid(std::u16string_view text);
    static bool isValid(std::string_view utf8);
    // Whether more digits could still make the text an extension: digits only, no more than six.
    static bool couldBecomeValid(std::u16string_view text);

#ifdef QT_CORE_LIB
    // The problem with what was typed; none for a valid extension or a blank one (no extension).
    static std::optional<QString> problem(const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || isValid(utf16(trimmed))) {
            return std::nullopt;
        }
        return QString::fromUtf8(kProblem.data(), static_cast<qsizetype>(kProblem.size()));
    }
    static bool couldBecomeValid(const QString& text) { return couldBecomeValid(utf16(text)); }

private:
    static std::u16string_view utf16(QStringView text) {
        return {text.utf16(), static_cast<std::size_t>(text.size())};
    }
#endif
};

}  // namespace zelmo
