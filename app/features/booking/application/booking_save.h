#pragma once

#include "features/auth/application/session_job.h"

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// Stores the booking form: a new booking (made from a lead or a contact when it names them), or the
// changes to one, handed back for review when it was returned or its edit was requested. Then the
// pipeline's lists load again, the booking's history after a change, and the leads when it was made from
// one.
class BookingSave final : public SessionJobOf<void> {
public:
    struct Form {
        std::optional<QString> bookingId;  // none for a new booking
        Json values;                       // the form's columns
        bool resubmits = false;
        std::optional<QString> leadId = std::nullopt;
        std::optional<QString> contactId = std::nullopt;
    };

    BookingSave(state::ProviderContainer& container, ActionReporter reporter, Form form);

private:
    QCoro::Task<> run() override;

    Form m_form;
};

}  // namespace zelmo
