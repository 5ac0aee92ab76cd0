#pragma once

#include "base/json.h"

namespace zelmo::telsim {

// The demo account's numbers side (see NumberRecords): a balance of 125.40 USD with 100.00 of
// credit, 60 numbers for sale (local ones in six cities and toll-free ones), the five numbers the
// demo data's "phone_numbers" holds (one still being bought), the connection and profiles the demo
// settings name ("conn-zelmo-demo", "mp-zelmo-demo", "ovp-zelmo-demo"), and their first charges.
class DemoNumbers {
public:
    DemoNumbers() = delete;
    // The account keys above, each to be set where the account has none yet.
    static Json account();
};

}  // namespace zelmo::telsim
