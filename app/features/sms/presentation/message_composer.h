#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class SmsLengthLine;
class Spinner;

// The reply box under an open conversation: sends from the conversation's number to its contact,
// can put in a template's body and schedule the message. A contact who opted out gets a closed panel
// instead, with nothing to type into or press.
class MessageComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kScheduleWindowSeconds = 7776000;  // 90 days

    MessageComposer(state::ProviderContainer& container, std::optional<QString> contactNumber,
                    std::optional<QString> ourNumber, bool optedOut, QWidget* parent = nullptr);

    // The conversation's numbers, lock and contact name as the list now has them; the text and
    // schedule stay.
    void setConversation(std::optional<QString> contactNumber, std::optional<QString> ourNumber, bool optedOut,
                         std::optional<QString> contactName = std::nullopt);

    QCoro::Task<> _send();
    QCoro::Task<> _pickTemplate();
    QCoro::Task<> _pickSchedule();

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* templateButton() const { return m_template; }
    QPushButton* scheduleButton() const { return m_schedule; }
    QPushButton* sendNowButton() const { return m_sendNow; }
    QWidget* scheduleLine() const { return m_scheduleLine; }
    QLabel* scheduleLabel() const { return m_scheduleText; }
    // The amber line naming the placeholders the text still holds; hidden when it holds none.
    QWidget* leftOverLine() const { return m_leftOverLine; }
    QLabel* leftOverLabel() const { return m_leftOverText; }
    // Characters and segments of the text, or why it is too long to send.
    SmsLengthLine* lengthLine() const { return m_length; }
    QWidget* lockedPanel() const { return m_locked; }
    bool isSending() const { return m_sending; }
    const std::optional<QDateTime>& scheduledFor() const { return m_scheduledFor; }
    // Which icon the send button shows: "send", "schedule_send" or "progress".
    QString sendIconName() const;

private:
    void setScheduledFor(std::optional<QDateTime> time);
    void setSending(bool sending);
    void refresh();
    void fitHeight();

    state::ProviderContainer& m_container;
    std::optional<QString> m_contactNumber;
    std::optional<QString> m_ourNumber;
    bool m_optedOut;
    std::optional<QString> m_contactName;
    QStackedLayout* m_pages;
    QWidget* m_locked;
    QWidget* m_open;
    QWidget* m_scheduleLine;
    QLabel* m_scheduleText;
    QPushButton* m_sendNow;
    QWidget* m_leftOverLine;
    QLabel* m_leftOverText;
    SmsLengthLine* m_length;
    QPushButton* m_template;
    QPushButton* m_schedule;
    QPlainTextEdit* m_text;
    QPushButton* m_send;
    Spinner* m_spinner;
    bool m_sending = false;
    std::optional<QDateTime> m_scheduledFor;
};

}  // namespace zelmo
