#pragma once

#include "features/sms/domain/sms_template.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>
#include <vector>

namespace zelmo {

// "Insert a template": one option per template, its name in bold over its body in grey on at most
// two lines. Choosing an option closes the dialog with that template.
class TemplatePickerDialog : public QDialog {
    Q_OBJECT
public:
    TemplatePickerDialog(std::vector<SmsTemplate> templates, QWidget* parent = nullptr);

    // The chosen template, or none when the dialog was dismissed.
    static QCoro::Task<std::optional<SmsTemplate>> pick(QWidget* parent, std::vector<SmsTemplate> templates);

    // Chooses the option at `index` as a click would.
    void choose(int index);
    const std::vector<SmsTemplate>& templates() const { return m_templates; }

private:
    std::vector<SmsTemplate> m_templates;
    std::optional<int> m_chosen;
};

}  // namespace zelmo
