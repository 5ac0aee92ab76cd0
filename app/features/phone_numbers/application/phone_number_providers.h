#pragma once

#include "features/phone_numbers/data/phone_number_repository.h"
#include "features/phone_numbers/domain/assignable_user.h"
#include "features/phone_numbers/domain/owned_number.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <vector>

namespace zelmo {

// Made again on every database revision, so every list built on it reads again.
extern const state::Provider<std::shared_ptr<PhoneNumberRepository>> phoneNumberRepositoryProvider;

// The account's numbers; read again when the signed-in profile changes, on database revisions and
// when invalidated.
extern const state::FutureProvider<std::vector<OwnedNumber>> ownedNumbersProvider;

// The users a number can be assigned to, kept between uses of the assign dialog.
extern const state::FutureProvider<std::vector<AssignableUser>> assignableUsersProvider;

}  // namespace zelmo
