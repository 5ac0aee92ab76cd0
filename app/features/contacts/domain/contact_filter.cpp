/*
 * Builds the next filter from the current one and a set of changes, leaving the current one
 * untouched.
 */
#include "features/contacts/domain/contact_filter.h"

namespace zelmo {

ContactFilter ContactFilter::copyWith(const Changes& changes) const {
    ContactFilter next;
    // A present but empty search counts as a change and clears the text.
    next.search = changes.search.value_or(search);
    next.status = changes.clearStatus ? std::nullopt : changes.status ? changes.status : status;
    next.tag = changes.clearTag ? std::nullopt : changes.tag ? changes.tag : tag;
    return next;
}

}  // namespace zelmo
