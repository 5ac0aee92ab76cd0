#pragma once

#include "features/softphone/domain/caller_id_option.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zelmo {

class AppDropdown;
class Clock;
class CallingKeypad;
class PlainLabel;
class Spinner;

// The calling centre's "Dial pad" card: the number with "Paste" and "Backspace", the caller-ID picker
// when there are numbers to pick, the keypad filling the height left, the Call button and, when
// dialling is not possible, why.
class CallingDialerPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(QString)> onKey;
        std::function<void()> onPaste;
        std::function<void()> onBackspace;
        std::function<void()> onDial;
        std::function<void(std::optional<QString>)> onCallerId;
    };
    struct View {
        bool registered = false;
        bool hasCall = false;
        bool dialing = false;
        QList<CallerIdOption> options;
        std::optional<QString> callerId;
    };

    // `number` is the page's field; the card shows it.
    CallingDialerPanel(QLineEdit* number, Actions actions, Clock& clock, QWidget* parent = nullptr);

    void present(const View& view);

    AppDropdown* callerIdPicker() const { return m_callerId; }
    CallingKeypad* keypad() const { return m_keypad; }
    QPushButton* callButton() const { return m_call; }
    PlainLabel* note() const { return m_note; }
    QToolButton* pasteButton() const { return m_paste; }
    QToolButton* backspaceButton() const { return m_backspace; }

private:
    Actions m_actions;
    AppDropdown* m_callerId;
    CallingKeypad* m_keypad;
    QPushButton* m_call;
    QLabel* m_callIcon;
    PlainLabel* m_callLabel;
    Spinner* m_spinner;
    PlainLabel* m_note;
    QToolButton* m_paste;
    QToolButton* m_backspace;
    QList<CallerIdOption> m_shownOptions;
};

}  // namespace zelmo
