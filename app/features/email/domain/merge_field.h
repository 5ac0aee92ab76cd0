#pragma once

#include <QString>

namespace zelmo {

// One value a template may name between double braces: the key written in the template, the label
// the editors show, and the value previews fill in.
struct MergeField {
    QString key;
    QString label;
    QString sample;

    bool operator==(const MergeField&) const = default;
};

}  // namespace zelmo
