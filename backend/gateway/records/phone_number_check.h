#pragma once

#include <QString>

namespace zelmo::gateway {

// How the gateway reads the phone numbers of requests and of the provider's reports.
class PhoneNumberCheck {
public:
    PhoneNumberCheck() = delete;

    // "+", a country code and at most fifteen digits in all: the form the provider reports every
    // number in, valid or not (an inbound caller's number is recorded as it came).
    static bool isE164(const QString& text);
    // In that form and a valid number for its country (DialableNumber, the rule the application and
    // the database apply): the only numbers the gateway dials, texts or buys.
    static bool isDialable(const QString& text);
};

}  // namespace zelmo::gateway
