#pragma once

#include "features/email/domain/smtp_settings.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSwitch;
class BusyButton;
class SmtpPasswordNote;
class SmtpStatusBanner;
class Spinner;
class TextField;

// The outgoing-mail settings form. Its fields start from the row as first read and then keep what
// the user typed; the banner, the password note, the test button and the last-change line follow
// the row as last read (setSettings).
class SmtpSettingsForm : public QWidget {
    Q_OBJECT
public:
    SmtpSettingsForm(state::ProviderContainer& container, const SmtpSettings& settings, QWidget* parent = nullptr);

    void setSettings(const SmtpSettings& settings);

    TextField* hostField() const { return m_host; }
    TextField* portField() const { return m_port; }
    TextField* usernameField() const { return m_username; }
    TextField* replyToField() const { return m_replyTo; }
    AppDropdown* encryptionField() const { return m_encryptionChoice; }
    AppSwitch* activeSwitch() const { return m_active; }
    QPushButton* testButton() const { return m_test; }
    BusyButton* saveButton() const { return m_save; }
    SmtpStatusBanner* banner() const { return m_banner; }
    SmtpPasswordNote* passwordNote() const { return m_passwordNote; }
    QString lastChangeText() const;
    // Shown while the form holds edits and the stored row changed under them.
    QWidget* storedChangedNote() const { return m_storedChanged; }
    const QString& encryption() const { return m_encryption; }
    bool isTesting() const { return m_testing; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> _save();
    QCoro::Task<> _sendTest();

private:
    // Fields that share a line: side by side from 900 on, stacked below.
    QBoxLayout* _row(std::initializer_list<QWidget*> fields);
    void chooseEncryption(const QString& wire);
    void fill(const SmtpSettings& settings);
    void showEncryption(const QString& wire);
    // The row as the form shows it, edits included.
    SmtpSettings typed() const;
    static bool sameEditable(const SmtpSettings& a, const SmtpSettings& b);
    void setTesting(bool testing);
    void applyWidth(int windowWidth);

    state::ProviderContainer& m_container;
    SmtpSettings m_settings;
    QString m_encryption;
    TextField* m_host;
    TextField* m_port;
    TextField* m_username;
    TextField* m_fromName;
    TextField* m_fromEmail;
    TextField* m_replyTo;
    AppDropdown* m_encryptionChoice;
    AppSwitch* m_active;
    SmtpStatusBanner* m_banner;
    SmtpPasswordNote* m_passwordNote;
    QPushButton* m_test;
    Spinner* m_testSpinner;
    BusyButton* m_save;
    QLabel* m_lastChange;
    QWidget* m_storedChanged;
    QList<QBoxLayout*> m_rows;
    bool m_saving = false;
    bool m_testing = false;
};

}  // namespace zelmo
