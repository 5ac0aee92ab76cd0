#pragma once

#include "features/auth/application/session_job.h"

#include <QColor>
#include <QString>

#include <optional>

namespace zelmo {

// Stores a new category (no id) or changes one, then reads the categories and their usage again.
class BookingCategorySave final : public SessionJobOf<void> {
public:
    struct Category {
        std::optional<QString> id;
        QString name;
        QColor color;
        bool isActive = true;
        int sortOrder = 0;
    };

    BookingCategorySave(state::ProviderContainer& container, ActionReporter reporter, Category category);

private:
    QCoro::Task<> run() override;

    Category m_category;
};

}  // namespace zelmo
