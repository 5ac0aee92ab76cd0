/*
 * Parses outside text only after a flat scan has bounded its nesting, so deep input never reaches
 * the code that recurses per level. The scan keeps just a depth and two flags, and does not check
 * that brackets match; that is left to the parser.
 */
#include "http/json_text.h"

namespace zelmo::gateway {

Json JsonText::parse(const QByteArray& text) {
    if (!withinDepth(text, kMaxDepth)) {
        return Json(Json::value_t::discarded);
    }
    // Without exceptions: malformed text gives a discarded value, as too deep text does above.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

bool JsonText::tooDeep(const QByteArray& text) {
    // Checking that it is JSON at all reads without recursion, and only text that nests deep gets there.
    return !withinDepth(text, kMaxDepth) && Json::accept(text.begin(), text.end());
}

bool JsonText::withinDepth(const QByteArray& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a maxDepth of 128, the 129th bracket open at once ends the scan.
            if (++depth > maxDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace zelmo::gateway
