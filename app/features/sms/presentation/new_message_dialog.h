#pragma once

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class SmsLengthLine;
class Spinner;
class TextField;

// "New Message": a text to any number, from one of the company numbers the user may send from.
class NewMessageDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;

    NewMessageDialog(state::ProviderContainer& container, const std::optional<QString>& number,
                     QWidget* parent = nullptr);

    // Opens the dialog over `context`: true when a message went out, false for "Cancel", none when it
    // was closed another way.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, state::ProviderContainer& container,
                                                 std::optional<QString> number = std::nullopt);

    QCoro::Task<> _send();

    TextField* toField() const { return m_to; }
    QPlainTextEdit* messageEdit() const { return m_message; }
    SmsLengthLine* lengthLine() const { return m_length; }
    // The placeholders the text still holds, named; hidden when it holds none.
    QLabel* leftOverLabel() const { return m_leftOver; }
    QStackedWidget* senderArea() const { return m_sender; }
    AppDropdown* fromMenu() const { return m_from; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_sendButton; }
    // The sender chosen, or none.
    std::optional<QString> chosenSender() const;
    // The E.164 form of the "To" text, when it has one.
    std::optional<QString> destination() const;

private:
    void followProfile();
    void showSenders();
    void refresh();
    void finishWith(std::optional<bool> answer);
    QWidget* toastContext();

    state::ProviderContainer& m_container;
    TextField* m_to;
    QStackedWidget* m_sender;
    QWidget* m_senderLoading;
    QLabel* m_senderError;
    QWidget* m_senderNone;
    AppDropdown* m_from;
    QPlainTextEdit* m_message;
    SmsLengthLine* m_length;
    QLabel* m_leftOver;
    QPushButton* m_cancel;
    QPushButton* m_sendButton;
    Spinner* m_spinner;
    bool m_sending = false;
    // The dialog's own choice: a reloading list of numbers never changes it.
    std::optional<QString> m_chosen;
    // The numbers the menu holds; none before the first list arrived.
    std::optional<QStringList> m_offered;
    std::optional<bool> m_answer;
    QString m_userId;
    state::ProviderSubscription m_profile;
    state::ProviderSubscription m_numbers;
};

}  // namespace zelmo
