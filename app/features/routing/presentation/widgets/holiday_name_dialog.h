#pragma once

#include "shared/widgets/action_dialog.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelmo {

class AppDropdown;
class TextField;

// Names a picked holiday and says which number it applies to ("All numbers" or one number).
class HolidayNameDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    // `numbers`: (id, formatted number) of every routable number, in their order.
    HolidayNameDialog(const std::vector<std::pair<QString, QString>>& numbers, QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    AppDropdown* appliesTo() const { return m_appliesTo; }
    // The name trimmed (possibly empty).
    QString name() const;
    // None for every number.
    std::optional<QString> phoneNumberId() const;

private:
    TextField* m_name;
    AppDropdown* m_appliesTo;
};

}  // namespace zelmo
