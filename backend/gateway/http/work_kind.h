#pragma once

#include <QString>

namespace zelmo::gateway {

// A request's kind of work (the same work, whatever its values), and what work of that kind lately
// took, whoever asked (see FairShareQueue).
struct WorkKind {
    enum class Cost {
        Usual,   // nothing out of the ordinary: the caller's standing alone counts
        Unseen,  // none of the kind lately
        Heavy,   // work of the kind lately took long
    };
    QString name;
    Cost cost = Cost::Usual;
};

}  // namespace zelmo::gateway
