#pragma once

#include <base/json.h>

#include <QByteArray>

namespace zelmo::gateway {

// JSON from outside the gateway (bodies, token parts, socket frames). Copying and writing a value
// recurse once per level, so text nested deeper than any real message is refused like text that is
// not JSON at all, before it is parsed.
class JsonText {
public:
    static constexpr int kMaxDepth = 128;

    // The value, or a discarded one when the text is not JSON or nests too deep.
    static Json parse(const QByteArray& text);
    // Whether no array or object in the text opens deeper than `maxDepth`, reading brackets outside strings.
    static bool withinDepth(const QByteArray& text, int maxDepth);
    // Whether the text is JSON nested deeper than kMaxDepth (text that is no JSON is not).
    static bool tooDeep(const QByteArray& text);
};

}  // namespace zelmo::gateway
