#pragma once

#include <QString>

namespace zelmo {

// A booking category that an import can file its leads under.
struct LeadCategoryChoice {
    QString id;
    QString name;

    bool operator==(const LeadCategoryChoice&) const = default;
};

}  // namespace zelmo
