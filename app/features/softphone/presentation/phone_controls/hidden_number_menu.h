#pragma once

#include "features/softphone/presentation/phone_controls/phone_number_chip.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// A number's menu opened where a table was clicked: one hidden PhoneNumberChip on `host` lends it,
// and the next opening replaces that chip.
class HiddenNumberMenu {
public:
    void open(state::ProviderContainer& container, routing::Router& router, QWidget* host,
              const std::optional<QString>& number, const PhoneNumberChipOptions& options, const QPoint& globalPos);

private:
    QPointer<PhoneNumberChip> m_chip;
};

}  // namespace zelmo
