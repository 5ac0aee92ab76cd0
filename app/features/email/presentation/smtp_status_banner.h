#pragma once

#include "features/email/domain/smtp_settings.h"

#include <QColor>
#include <QString>
#include <QWidget>


namespace zelmo {


// Whether the stored settings can send, in one tinted box: disabled, ready, incomplete, or missing
// the password secret (the first that applies).
class SmtpStatusBanner : public QWidget {
    Q_OBJECT
public:
    enum class State { disabled, ready, incomplete, noPassword };

    explicit SmtpStatusBanner(QWidget* parent = nullptr);

    void setSettings(const SmtpSettings& settings);

    static State stateOf(const SmtpSettings& settings);

    State state() const { return m_state; }
    QString title() const;
    QString text() const;

private:
    static QColor colorOf(State state);
    static QString titleOf(State state);
    static QString textOf(State state, const SmtpSettings& settings);

    State m_state = State::noPassword;
    QWidget* m_box = nullptr;
};

}  // namespace zelmo
