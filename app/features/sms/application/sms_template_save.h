#pragma once

#include "features/auth/application/session_job.h"
#include "features/sms/domain/sms_template.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// An SMS template saved (added without an id, changed with one) as a job of the session: the save, then
// the templates read again, also when the dialog and its page are gone by then.
class SmsTemplateSave final : public SessionJobOf<SmsTemplate> {
public:
    struct Form {
        std::optional<QString> id;
        QString name;
        QString category;
        QString body;
        std::optional<QString> bookingCategoryId;
        bool isActive = true;
    };

    SmsTemplateSave(state::ProviderContainer& container, ActionReporter reporter, Form form);

private:
    QCoro::Task<SmsTemplate> run() override;

    Form m_form;
};

}  // namespace zelmo
