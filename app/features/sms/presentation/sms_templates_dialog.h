#pragma once

#include "features/booking/domain/booking_category.h"
#include "features/sms/domain/sms_template.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include <optional>
#include <vector>

class QPlainTextEdit;
class QScrollArea;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSwitch;
class InfoNote;
class PlainLabel;
class SmsTemplatesPreview;
class TextField;

// Creates an SMS template or edits one: its name, type, the booking category it confirms, the body
// with its length and segments counted as it is typed, warnings about what the body will cost or
// cannot fill, a preview with sample values, and whether it is active. A failed save keeps the
// dialog open with everything entered.
class SmsTemplatesDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kBodyLines = 5;
    // Above this many segments the body bills as that many messages, which the dialog points out.
    static constexpr int kSegmentsWithoutNote = 3;
    // The form never gets shorter than this; the title and the buttons take about the other part.
    static constexpr int kMinFormHeight = 240;
    static constexpr int kChromeHeight = 160;
    // The dialog's margins, the scroll bar and the form's own right margin.
    static constexpr int kSideMargins = 72;
    // Rounding in the wrapped texts' heights; a scroll bar for a few pixels would look broken.
    static constexpr int kHeightSlack = 32;

    // `categories` are the booking categories known now; only active ones can be chosen, except the
    // one the template is already linked to, which stays on offer so a save never unlinks it.
    SmsTemplatesDialog(state::ProviderContainer& container, std::optional<SmsTemplate> smsTemplate,
                       const std::vector<BookingCategory>& categories, QSize window, QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    QPlainTextEdit* bodyEdit() const { return m_body; }
    AppDropdown* typeDropdown() const { return m_type; }
    AppDropdown* categoryDropdown() const { return m_link; }
    AppSwitch* activeSwitch() const { return m_active; }
    PlainLabel* counterLabel() const { return m_counter; }
    std::optional<QString> bodyError() const;
    SmsTemplatesPreview* preview() const { return m_preview; }
    // The texts of the warning notes shown now, in order.
    QStringList noteTexts() const;

private:
    void fillCategories(const std::vector<BookingCategory>& categories);
    void bodyChanged();
    void fitHeight();
    bool validateBody();
    QCoro::Task<> _save();

    state::ProviderContainer& m_container;
    std::optional<SmsTemplate> m_template;
    QString m_category;
    TextField* m_name;
    AppDropdown* m_type;
    AppDropdown* m_link;
    QPlainTextEdit* m_body;
    PlainLabel* m_bodyError;
    PlainLabel* m_counter;
    QWidget* m_notes;
    SmsTemplatesPreview* m_preview;
    AppSwitch* m_active;
    QScrollArea* m_scroll = nullptr;
    int m_maxFormHeight = kMinFormHeight;
};

}  // namespace zelmo
