#pragma once

namespace zelmo {

namespace state {
class ProviderContainer;
}

// Loads the categories again, and the usage counts with them: a reload that brings the same list back
// would not make the counts load again on its own.
void reloadBookingCategories(state::ProviderContainer& container);

}  // namespace zelmo
