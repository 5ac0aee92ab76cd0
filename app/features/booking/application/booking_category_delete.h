#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// Deletes a category no booking uses, then reads the categories and their usage again.
class BookingCategoryDelete final : public SessionJobOf<void> {
public:
    BookingCategoryDelete(state::ProviderContainer& container, ActionReporter reporter, QString categoryId);

private:
    QCoro::Task<> run() override;

    QString m_categoryId;
};

}  // namespace zelmo
