#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace zelmo::detail {

// The dock's keypad during a call: each key sends its tone at once and joins the digits shown for
// this opening. Closed by "Close" or a click outside.
class InCallKeypad : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;

    InCallKeypad(std::function<void(QString)> sendDigit, QWidget* parent = nullptr);

    // The digits pressed since the keypad opened ("" before the first).
    const QString& digits() const { return m_digits; }
    // Presses a key as a click on it would.
    void press(const QString& key);

private:
    std::function<void(QString)> m_sendDigit;
    QString m_digits;
    QLabel* m_display;
};

}  // namespace zelmo::detail
