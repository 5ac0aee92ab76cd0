#include "phone/dialable_number.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

namespace zelmo {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Longer than any number written with its marks; the parser reads up to 250 characters.
constexpr std::size_t kMaxLength = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isGroupMark(char c) { return isBlank(c) || c == '(' || c == ')' || c == '.' || c == '-' || c == '/'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\n' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits and grouping marks only, "+" only in front, and at least one digit.
bool hasNumberCharacters(std::string_view text) {
    bool digit = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (isDigit(c)) {
            digit = true;
        } else if (!(isGroupMark(c) || (c == '+' && at == 0))) {
            return false;
        }
    }
    return digit;
}

}  // namespace

std::optional<std::string> DialableNumber::e164(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.size() > kMaxLength || !hasNumberCharacters(text)) {
        return std::nullopt;
    }
    std::string written(text);
    // "00" is the exit code most of the world dials; no US number starts with it. "011", the North
    // American one, the parser reads itself.
    if (written.starts_with("00")) {
        written.replace(0, 2, "+");
    }
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    const char* region = written.starts_with('+') ? "ZZ" : "US";
    if (util.Parse(written, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR || !util.IsValidNumber(number)) {
        return std::nullopt;
    }
    std::string e164;
    util.Format(number, PhoneNumberUtil::E164, &e164);
    return e164;
}

}  // namespace zelmo
