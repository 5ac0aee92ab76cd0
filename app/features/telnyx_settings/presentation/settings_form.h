/*
 * Declares the widget in which the telephony settings row is shown and edited, together with the
 * actions that run from it. Two versions of the row live side by side: m_stored holds the row as
 * last loaded, while the input widgets hold what the user has typed, and fromForm() reads the
 * latter. Saving, diagnostics, number sync and the balance are coroutines, so control returns to
 * the event loop while they wait and the form can receive setStored() in the meantime.
 */
#pragma once

#include "features/telnyx_settings/domain/diagnostic_result.h"
#include "features/telnyx_settings/domain/telnyx_settings.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// Only pointers to these widgets appear here, so declarations are enough. Code that calls through
// one of the accessors must include that widget's own header.
class QPushButton;

namespace zelmo {

class AppDropdown;
class AppSwitch;
class BusyButton;
class MaskedSecretField;
class ReadinessCard;
class TextField;
class WebhookUrlsCard;

// The telephony settings form. Its fields are filled from the row once, when it is made; a reload of
// the row later updates only what describes the stored row (readiness, notices and key fields), so
// typed values survive a save.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    using Diagnostics = std::function<QCoro::Task<std::vector<DiagnosticResult>>()>;

    // The container is held by reference for the form's whole life, so it must outlive the form
    // and any of its coroutines that still use it.
    SettingsForm(state::ProviderContainer& container, const TelnyxSettings& settings, QWidget* parent = nullptr);

    // The row as last loaded.
    void setStored(const TelnyxSettings& settings);

    // What the form would save now.
    TelnyxSettings fromForm() const;

    // The accessors from here on hand out the form's own widgets without passing ownership: a
    // caller must not delete them or keep the pointers beyond the form.
    TextField* connectionField() const { return m_connectionId; }
    TextField* messagingProfileField() const { return m_messagingProfileId; }
    TextField* outboundProfileField() const { return m_outboundProfileId; }
    TextField* callerIdField() const { return m_defaultCallerId; }
    TextField* brandField() const { return m_brandId; }
    TextField* campaignField() const { return m_campaignId; }
    TextField* spendLimitField() const { return m_spendLimit; }
    TextField* retentionField() const { return m_retentionDays; }
    AppSwitch* recordingSwitch() const { return m_recordingEnabled; }
    AppSwitch* announcementSwitch() const { return m_recordingAnnouncement; }
    AppSwitch* quietHoursSwitch() const { return m_quietHours; }
    AppDropdown* dlcPicker() const { return m_dlcStatus; }
    ReadinessCard* readiness() const { return m_readiness; }
    MaskedSecretField* apiKeyField() const { return m_apiKey; }
    MaskedSecretField* webhookKeyField() const { return m_webhookKey; }
    WebhookUrlsCard* webhookUrls() const { return m_webhookUrls; }
    BusyButton* saveButton() const { return m_save; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* verifyButton() const { return m_verify; }
    QPushButton* syncButton() const { return m_sync; }
    QPushButton* balanceButton() const { return m_balance; }
    bool isRunning() const { return m_running; }
    // The notice pointers double as flags, with null meaning that no such notice is present. They
    // have to be reset whenever a notice is taken away.
    bool hasSecretsNotice() const { return m_secretsNotice != nullptr; }
    bool hasDlcNotice() const { return m_dlcNotice != nullptr; }
    // Whether the form says that the stored settings changed under its edits.
    bool saysStoredChanged() const { return m_storedChanged; }
    // The results panel's title, when one is shown.
    std::optional<QString> diagnosticsTitle() const;

    QCoro::Task<> _save();
    // Title and action are taken by value because a coroutine outlives the call that started it: a
    // reference to a caller's temporary would dangle after the first suspension.
    QCoro::Task<> _run(QString title, Diagnostics action);
    QCoro::Task<> _syncNumbers();
    QCoro::Task<> _showBalance();

private:
    TextField* _field(const QString& text, const QString& label, const std::optional<QString>& helper = std::nullopt);
    QWidget* card(const QString& title, const QList<QWidget*>& children, int maxWidth = 0);
    void setRunning(bool running);
    void showResults();

    state::ProviderContainer& m_container;
    TelnyxSettings m_stored;
    // Pointers declared without an initializer are indeterminate until the constructor sets them,
    // so nothing may read them before that.
    TextField* m_connectionId;
    TextField* m_messagingProfileId;
    TextField* m_outboundProfileId;
    TextField* m_defaultCallerId;
    TextField* m_brandId;
    TextField* m_campaignId;
    TextField* m_spendLimit;
    TextField* m_retentionDays;
    AppSwitch* m_recordingEnabled = nullptr;
    AppSwitch* m_recordingAnnouncement = nullptr;
    AppSwitch* m_quietHours = nullptr;
    AppDropdown* m_dlcStatus;
    ReadinessCard* m_readiness;
    MaskedSecretField* m_apiKey;
    MaskedSecretField* m_webhookKey;
    WebhookUrlsCard* m_webhookUrls;
    QWidget* m_noticesSlot;
    QWidget* m_secretsNotice = nullptr;
    QWidget* m_dlcNotice = nullptr;
    bool m_storedChanged = false;
    QWidget* m_noticesBox = nullptr;
    BusyButton* m_save;
    QPushButton* m_test;
    QPushButton* m_verify;
    QPushButton* m_sync;
    QPushButton* m_balance;
    QWidget* m_progress;
    QWidget* m_resultsSlot;
    QWidget* m_resultsPanel = nullptr;
    // An absent value means there are no results to show, which differs from a run that returned
    // an empty list.
    std::optional<std::vector<DiagnosticResult>> m_results;
    std::optional<QString> m_resultsTitle;
    bool m_running = false;
};

}  // namespace zelmo
