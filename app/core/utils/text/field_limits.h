#pragma once

namespace zelmo::FieldLimits {

// The longest text each kind of free-text field takes, in characters (UTF-16 code units, as the forms
// count them). The database holds the same limits as check constraints on the columns these fields
// write, so a value the form accepts is never refused for its length, and a client that skips the form
// cannot store more. Change a limit here and in the database together.

constexpr int personName = 120;    // a person's full name: users, contacts, leads, bookings
constexpr int companyName = 120;   // a company or organisation
constexpr int name = 100;          // a named thing: holidays, ring groups, categories, templates, plans, batches
constexpr int shortLabel = 60;     // a word or two: dispositions, column labels, sources, statuses typed in
constexpr int email = 254;         // the longest address mail can carry
constexpr int addressLine = 200;   // a street, a city, a state, a country
constexpr int postalCode = 20;
constexpr int phoneNumber = 32;    // a number as typed, with spaces, dashes and brackets
constexpr int shortNote = 200;     // a line of note beside a value, such as a number's note
constexpr int hostName = 253;      // the longest name DNS allows
constexpr int providerId = 100;    // an identifier the telephony provider issued
constexpr int tags = 500;          // a comma-separated list of tags as typed
constexpr int reason = 500;        // why a step was taken: corrections, rejections, returns, blocks
constexpr int note = 2000;         // notes and remarks kept on a record
constexpr int contactNote = 10000; // a contact's timeline note, which may carry a call's whole story
constexpr int spokenMessage = 500; // read aloud to a caller: voicemail greetings, whispers
constexpr int smsBody = 1530;      // ten segments of 153 characters, the most a text may take
constexpr int emailSubject = 200;
constexpr int addressList = 1000;  // comma-separated e-mail addresses: copies of a mail
constexpr int emailBody = 100000;  // an HTML template with its markup
constexpr int reference = 100;     // a payment's reference number, an account number
constexpr int instructions = 2000; // payment instructions shown to members
constexpr int extension = 6;       // digits only (see Extension)
constexpr int cellText = 500;      // one cell of the client sheet

}  // namespace zelmo::FieldLimits
