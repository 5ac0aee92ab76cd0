#pragma once

#include <QString>

namespace zelmo {

// Patterns for the backend's like and ilike filters in which the user's text stands for itself.
// "%", "_" and the REST wildcard "*" would otherwise match anything, and "\" would escape what follows.
class LikePattern {
public:
    LikePattern() = delete;

    // Matches every text that contains `text`: the escaped text between two wildcards.
    static QString containing(const QString& text);
    // `text` with "\", "%", "_" and "*" each preceded by "\".
    static QString escaped(const QString& text);
};

}  // namespace zelmo
