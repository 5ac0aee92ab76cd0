#pragma once

#include <QString>

namespace zelmo::gateway {

// The plain-text rendering of an HTML body that goes beside it in a message, for readers that do
// not show HTML: markup dropped (scripts, styles and comments with their content), paragraphs and
// line breaks kept as lines, character references decoded once, white space collapsed.
class HtmlText {
public:
    static QString plain(const QString& html);
};

}  // namespace zelmo::gateway
