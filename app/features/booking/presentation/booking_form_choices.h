#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zelmo {

struct Contact;
struct LeadBatch;

// The values the booking form's drop-downs offer.
class BookingFormChoices {
public:
    BookingFormChoices() = delete;

    static QStringList civilStatuses();
    static QStringList timeZones();
    // The contacts' countries, trimmed and without blanks, with the usual ones, each once, in
    // character order.
    static QStringList countries(const std::vector<Contact>& contacts);
    // The batches' names, each once, in character order.
    static QStringList leadsSources(const std::vector<LeadBatch>& batches);
};

}  // namespace zelmo
