#pragma once

#include "features/sms/domain/sms_message.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>

class QPushButton;

namespace zelmo {

// One message of the SMS history in full: its state, the body, who sent it to whom, its segments,
// cost and times, the failure text, and what can be done with it: delete it, cancel it while it
// waits to be sent, or send a failed one again. The dialog only answers what was chosen.
class SmsHistoryDetailDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { none, remove, cancelSend, retry };

    static constexpr int kContentWidth = 480;
    static constexpr int kLabelWidth = 90;

    explicit SmsHistoryDetailDialog(const SmsMessage& message, QWidget* parent = nullptr);

    // Shows the dialog and answers the chosen action; none for "Close" or any other way out.
    QCoro::Task<Action> ask();

    // The label and value of every detail line, as "Label|value", in order.
    QStringList fieldTexts() const { return m_fields; }
    QPushButton* button(const QString& text) const;

private:
    void addField(class QGridLayout* grid, const QString& label, const QString& value);
    QPushButton* addAction(class QHBoxLayout* row, const QIcon& icon, const QString& text, Action action, bool danger);

    Action m_chosen = Action::none;
    QStringList m_fields;
};

}  // namespace zelmo
