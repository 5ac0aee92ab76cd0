#pragma once

#include "telephony_sim/provider/provider_account.h"

namespace zelmo::telsim {

// Gives the account the demo data's telephony credentials and the far ends of its demo contacts
// (answers after ringing, busy, never answers, rejects, hangs up after 20 s, …; any other number
// rings 1 s and answers) and the demo numbers, balance, connection and profiles (DemoNumbers),
// keeping every entry the account already has. False when saving failed.
bool installDemoAccount(ProviderAccount& account);

}  // namespace zelmo::telsim
