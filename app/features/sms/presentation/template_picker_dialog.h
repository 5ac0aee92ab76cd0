#pragma once

#include "features/sms/domain/sms_template.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>
#include <vector>

namespace zelmo {

class TemplatePickerOption;

// "Insert a template": one option per template, its name in bold over its body in grey on at most
// two lines. Choosing an option closes the dialog with that template. The dialog grows with the
// options and scrolls them once the window has no more room.
class TemplatePickerDialog : public QDialog {
    Q_OBJECT
public:
    // How wide the options are, unless the window is narrower.
    static constexpr int kListWidth = 380;

    TemplatePickerDialog(std::vector<SmsTemplate> templates, QWidget* parent = nullptr);

    // The chosen template, or none when the dialog was dismissed.
    static QCoro::Task<std::optional<SmsTemplate>> pick(QWidget* parent, std::vector<SmsTemplate> templates);

    // Chooses the option at `index` as a click would.
    void choose(int index);
    const std::vector<SmsTemplate>& templates() const { return m_templates; }
    // The option of each template, in order.
    const QList<TemplatePickerOption*>& options() const { return m_options; }

private:
    std::vector<SmsTemplate> m_templates;
    QList<TemplatePickerOption*> m_options;
    std::optional<int> m_chosen;
};

}  // namespace zelmo
