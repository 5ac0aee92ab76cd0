/*
 * Shows the settings row as an editable form and runs the account's checks from it. The
 * constructor fills the fields once from the row it is given. After that setStored takes in newer
 * rows, refreshing the notices and key states but leaving what was typed alone. fromForm gathers
 * the fields into a row, both for saving and for finding out whether the form differs from the
 * stored one, and falls back on m_stored where the form has no usable value. The checks and the
 * number sync share one running state, while saving has its own.
 */
#include "features/telnyx_settings/presentation/settings_form.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "core/utils/text/null_if_blank.h"
#include "features/telnyx_settings/application/phone_number_sync.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/application/telnyx_settings_save.h"
#include "features/telnyx_settings/domain/decimal_text.h"
#include "features/telnyx_settings/presentation/show_telnyx_balance_dialog.h"
#include "features/telnyx_settings/presentation/widgets/diagnostics_panel.h"
#include "features/telnyx_settings/presentation/widgets/dollar_prefix.h"
#include "features/telnyx_settings/presentation/widgets/masked_secret_field.h"
#include "features/telnyx_settings/presentation/widgets/readiness_card.h"
#include "features/telnyx_settings/presentation/widgets/settings_notice.h"
#include "features/telnyx_settings/presentation/widgets/webhook_urls_card.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/indeterminate_bar.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zelmo {
namespace {

QPushButton* outlined(QStringView glyph, const QString& text) {
    auto* button = new QPushButton(MaterialIcons::icon(glyph, AppColors::brand()), text);
    StyleRoles::apply(button, StyleRole::Outlined);
    return button;
}

// A blank limit is no limit; anything else has to be an amount the server takes.
std::optional<QString> spendLimitProblem(const QString& text) {
    // An empty result means that nothing is wrong, so a blank text passes.
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<double> limit = DecimalText::parse(text);
    if (!limit) {
        return QStringLiteral("Monthly spend limit must be an amount such as 500 or 500.50");
    }
    // Zero passes and is not the same as a blank field: it is stored as a limit of 0, while a
    // blank is stored as null.
    if (*limit < 0) {
        return QStringLiteral("Monthly spend limit cannot be negative");
    }
    return std::nullopt;
}

SwitchRow* switchRow(const QString& title, const QString& line, bool on) {
    auto* row = new SwitchRow(title, line);
    row->toggle()->setChecked(on);
    return row;
}

}  // namespace

// The stored row is set before any widget exists, and the two slots are empty holders whose
// contents setStored and showResults swap later.
SettingsForm::SettingsForm(state::ProviderContainer& container, const TelnyxSettings& settings, QWidget* parent)
    : QWidget(parent), m_container(container), m_stored(settings), m_noticesSlot(new QWidget), m_resultsSlot(new QWidget) {
    m_readiness = new ReadinessCard;
    WidgetSlot::layoutOf(m_noticesSlot);
    WidgetSlot::layoutOf(m_resultsSlot);

    m_connectionId = _field(settings.connectionId.value_or(QString()), QStringLiteral("Credential Connection ID"),
                            QStringLiteral("Softphones register against this connection"));
    m_messagingProfileId = _field(settings.messagingProfileId.value_or(QString()), QStringLiteral("Messaging Profile ID"),
                                  QStringLiteral("Owns SMS sending and its own webhook"));
    m_outboundProfileId = _field(settings.outboundVoiceProfileId.value_or(QString()), QStringLiteral("Outbound Voice Profile ID"),
                                 QStringLiteral("Controls allowed destinations and spend"));
    m_defaultCallerId = _field(settings.defaultCallerId.value_or(QString()), QStringLiteral("Default caller ID"),
                               QStringLiteral("Used by users with no assigned number"));
    m_apiKey = new MaskedSecretField(QStringLiteral("API key"), QStringLiteral("supabase secrets set TELNYX_API_KEY=KEY..."));
    m_webhookKey = new MaskedSecretField(QStringLiteral("Webhook signing public key"),
                                         QStringLiteral("supabase secrets set TELNYX_PUBLIC_KEY=..."));
    QWidget* connection = card(QStringLiteral("Connection"),
                               {m_connectionId, m_messagingProfileId, m_outboundProfileId, m_defaultCallerId, m_apiKey, m_webhookKey},
                               720);

    m_webhookUrls = new WebhookUrlsCard(container);

    SwitchRow* recording = switchRow(QStringLiteral("Record calls globally"),
                                     QStringLiteral("Every call is recorded unless overridden per user or per call."),
                                     settings.recordingEnabled);
    SwitchRow* announcement =
        switchRow(QStringLiteral("Play the recording announcement"),
                  QStringLiteral("Several US states require all-party consent. Leave this on unless you have taken legal "
                                 "advice for every state you call."),
                  settings.recordingAnnouncement);
    m_recordingEnabled = recording->toggle();
    m_recordingAnnouncement = announcement->toggle();
    m_retentionDays = _field(QString::number(settings.recordingRetentionDays), QStringLiteral("Retention (days)"),
                             QStringLiteral("Recordings older than this are deleted nightly"));
    m_retentionDays->input()->setMaximumWidth(260);
    // A hint only guides on-screen keyboards and does not filter what is typed, so fromForm still
    // has to cope with text that is no whole number.
    m_retentionDays->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    QWidget* recordingCard = card(QStringLiteral("Recording"), {recording, announcement, m_retentionDays});

    m_brandId = _field(settings.dlcBrandId.value_or(QString()), QStringLiteral("Brand ID"));
    m_campaignId = _field(settings.dlcCampaignId.value_or(QString()), QStringLiteral("Campaign ID"));
    for (TextField* id : {m_connectionId, m_messagingProfileId, m_outboundProfileId, m_brandId, m_campaignId}) {
        id->setMaxLength(FieldLimits::providerId);
    }
    m_defaultCallerId->setMaxLength(FieldLimits::phoneNumber);
    auto* ids = new QWidget;
    auto* idRow = new QHBoxLayout(ids);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(12);
    idRow->addWidget(m_brandId, 1);
    idRow->addWidget(m_campaignId, 1);
    // Each entry pairs the text shown with the value that is stored, and fromForm reads back only
    // the value.
    m_dlcStatus = new AppDropdown(QStringLiteral("Registration status"));
    m_dlcStatus->addItem(QStringLiteral("Not registered"), QStringLiteral("not_registered"));
    m_dlcStatus->addItem(QStringLiteral("Pending"), QStringLiteral("pending"));
    m_dlcStatus->addItem(QStringLiteral("Approved"), QStringLiteral("approved"));
    m_dlcStatus->addItem(QStringLiteral("Rejected"), QStringLiteral("rejected"));
    // A stored status outside the four is kept as its own entry, so saving does not change it.
    if (m_dlcStatus->combo()->findData(settings.dlcStatus) < 0) {
        // A stored status of "suspended", say, becomes a fifth entry whose label and value are
        // both that text.
        m_dlcStatus->addItem(settings.dlcStatus, settings.dlcStatus);
    }
    // Has to follow the entry added above, or a status outside the four would not be there to
    // select.
    m_dlcStatus->setCurrentValue(settings.dlcStatus);
    QWidget* dlcCard = card(QStringLiteral("10DLC registration"), {ids, m_dlcStatus}, 720);

    TextField::Options limitOptions;
    limitOptions.label = QStringLiteral("Monthly spend limit");
    limitOptions.leadingIcon = DollarPrefix::icon();
    // fromForm uses the same function, so the field's own verdict and the decision to keep the
    // stored limit cannot drift apart.
    limitOptions.check = spendLimitProblem;
    m_spendLimit = new TextField(std::move(limitOptions));
    // No stored limit shows as an empty field, which fromForm reads back as no limit.
    m_spendLimit->setText(settings.spendLimit ? DecimalText::shortest(*settings.spendLimit) : QString());
    m_spendLimit->setHelper(QStringLiteral("Outbound is blocked past this; an alert fires at 80%"), AppColors::muted());
    m_spendLimit->input()->setMaximumWidth(300);
    m_spendLimit->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    SwitchRow* quiet = switchRow(QStringLiteral("Enforce SMS quiet hours"),
                                 QStringLiteral("Blocks sends outside 8am-9pm in the recipient timezone."), settings.quietHoursEnabled);
    m_quietHours = quiet->toggle();
    QWidget* spendCard = card(QStringLiteral("Spend and compliance"), {m_spendLimit, quiet});

    m_save = new BusyButton(QStringLiteral("Save settings"), AppColors::onColor(), nullptr, container.read(uiClockProvider));
    m_test = outlined(u"lan", QStringLiteral("Test connection"));
    m_verify = outlined(u"webhook", QStringLiteral("Verify webhooks"));
    m_sync = outlined(u"sync", QStringLiteral("Sync numbers"));
    m_balance = outlined(u"account_balance_wallet", QStringLiteral("View balance"));
    auto* buttons = new QWidget;
    auto* wrap = new WrapLayout(10, buttons);
    for (QWidget* button : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_test), static_cast<QWidget*>(m_verify),
                            static_cast<QWidget*>(m_sync), static_cast<QWidget*>(m_balance)}) {
        wrap->addWidget(button);
    }
    m_progress = new IndeterminateBar(3, AppColors::brand(), *container.read(uiClockProvider));
    m_progress->setFixedHeight(3);
    m_progress->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The order of this list is the order on screen, whatever the order of creation above. Adding
    // a part to the layout also makes it a child of the form, which then owns it.
    for (QWidget* part : {static_cast<QWidget*>(m_readiness), m_noticesSlot, connection, static_cast<QWidget*>(m_webhookUrls),
                          recordingCard, dlcCard, spendCard, buttons, m_progress, m_resultsSlot}) {
        column->addWidget(part);
    }
    // Stays hidden until a check brings results.
    m_resultsSlot->hide();

    connect(m_save, &QPushButton::clicked, this, [this] { _save(); });
    connect(m_test, &QPushButton::clicked, this, [this] {
        // The call is handed over as a function and not as a started task, so that _run can clear
        // the old results first and catch an error thrown by the call itself.
        _run(QStringLiteral("Connection test"), [this] { return m_container.read(telnyxSettingsRepositoryProvider)->testConnection(); });
    });
    connect(m_verify, &QPushButton::clicked, this, [this] {
        _run(QStringLiteral("Webhook check"), [this] { return m_container.read(telnyxSettingsRepositoryProvider)->verifyWebhook(); });
    });
    connect(m_sync, &QPushButton::clicked, this, [this] { _syncNumbers(); });
    connect(m_balance, &QPushButton::clicked, this, [this] { _showBalance(); });
    // Comes last because setStored reads all the fields through fromForm and updates the readiness
    // card and the key fields, so they must exist by now.
    setStored(settings);
}

// A label without a helper text leaves the helper line unset, as the two 10DLC fields do.
TextField* SettingsForm::_field(const QString& text, const QString& label, const std::optional<QString>& helper) {
    TextField::Options options;
    options.label = label;
    auto* field = new TextField(std::move(options));
    field->setText(text);
    if (helper) {
        field->setHelper(*helper, AppColors::muted());
    }
    return field;
}

QWidget* SettingsForm::card(const QString& title, const QList<QWidget*>& children, int maxWidth) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (QWidget* child : children) {
        column->addWidget(child);
    }
    auto* section = new SectionCard(body, QMargins(20, 8, 20, 20), title);
    // A width of zero or less means no cap, and the card may then grow with the page.
    if (maxWidth > 0) {
        section->setMaximumWidth(maxWidth);
    }
    return section;
}

// Takes in a row from outside, on construction and whenever a newer one arrives. The early return
// needs the notices to exist already, because on the first call the row equals m_stored and the
// notices still have to be built.
void SettingsForm::setStored(const TelnyxSettings& settings) {
    if (m_noticesBox && settings == m_stored) {
        return;  // a reload that changed nothing
    }
    // What was typed is never replaced by the stored row; when that row changed under edits, it is said.
    const TelnyxSettings before = std::exchange(m_stored, settings);
    // By now m_stored is the new row, and fromForm takes the spend limit from it when the typed
    // one is no amount. Such a field therefore does not count as a difference.
    const Json typed = fromForm().toMap();
    // The maps hold the writable columns only, so a change in the key flags alone is not taken for
    // a conflict. When the form and the row agree there is nothing left to warn about.
    if (typed == settings.toMap()) {
        m_storedChanged = false;
    } else if (before.toMap() != settings.toMap()) {
        // If neither branch applies the flag keeps its value: a warning raised earlier survives a
        // reload that changes only a key flag.
        m_storedChanged = true;
    }
    m_readiness->setSettings(settings);
    m_apiKey->setState(settings.apiKeySet, settings.apiKeyLastFour);
    m_webhookKey->setState(settings.webhookKeySet);
    auto* notices = new QWidget;
    auto* column = new QVBoxLayout(notices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // May be null, like the other two notices, and the loop below skips those that are.
    m_secretsNotice = SettingsNotice::secrets(settings.apiKeySet, settings.webhookKeySet);
    m_dlcNotice = settings.isDlcRegistered() ? nullptr : SettingsNotice::dlc();
    QWidget* changedNotice = m_storedChanged ? SettingsNotice::storedChanged() : nullptr;
    // The order here is the order on screen, with the warning about the changed row on top.
    for (QWidget* notice : {changedNotice, m_secretsNotice, m_dlcNotice}) {
        if (notice) {
            column->addWidget(notice);
        }
    }
    WidgetSlot::replace(m_noticesSlot, m_noticesBox, notices);
    // Set even when the box holds no notice, which is how the test at the top knows that the first
    // pass is done.
    m_noticesBox = notices;
    m_noticesSlot->setVisible(changedNotice || m_secretsNotice || m_dlcNotice);
}

// The key flags are not read from the form and keep their defaults, so the result has to be
// compared with a stored row through toMap and not with ==.
TelnyxSettings SettingsForm::fromForm() const {
    TelnyxSettings settings;
    settings.id = m_stored.id;
    settings.connectionId = nullIfBlank(m_connectionId->text());
    settings.messagingProfileId = nullIfBlank(m_messagingProfileId->text());
    settings.outboundVoiceProfileId = nullIfBlank(m_outboundProfileId->text());
    settings.defaultCallerId = nullIfBlank(m_defaultCallerId->text());
    settings.recordingEnabled = m_recordingEnabled->isChecked();
    settings.recordingAnnouncement = m_recordingAnnouncement->isChecked();
    // "30" gives 30, while a blank field or "30.5" gives the default of 90 and not the stored
    // number of days.
    settings.recordingRetentionDays = DecimalText::parseWhole(m_retentionDays->text()).value_or(TelnyxSettings::kDefaultRetentionDays);
    settings.dlcBrandId = nullIfBlank(m_brandId->text());
    settings.dlcCampaignId = nullIfBlank(m_campaignId->text());
    const QVariant status = m_dlcStatus->currentValue();
    // The value is invalid when no entry is selected, and the row then falls back to the same
    // status as a missing column.
    settings.dlcStatus = status.isValid() ? status.toString() : QStringLiteral("not_registered");
    // A limit that is not an amount is never sent: the stored one stays, whatever else is saved.
    settings.spendLimit = spendLimitProblem(m_spendLimit->text()) ? m_stored.spendLimit : DecimalText::parse(m_spendLimit->text());
    settings.quietHoursEnabled = m_quietHours->isChecked();
    return settings;
}

// Has a title only while there are results, so showResults may use it unchecked once it has seen
// m_results.
std::optional<QString> SettingsForm::diagnosticsTitle() const {
    return m_results ? std::optional(m_resultsTitle.value_or(QStringLiteral("Diagnostics"))) : std::nullopt;
}

QCoro::Task<> SettingsForm::_save() {
    // A wrong limit says so under its field and leaves the stored one; the rest is saved all the same.
    const bool limitSaved = m_spendLimit->validate();
    // The button stays disabled across the wait, so a second click cannot start another save
    // meanwhile.
    m_save->setBusy(true);
    m_save->setEnabled(false);
    try {
        // fromForm is read once, at this point, so edits made while the save is running are not
        // part of it.
        const auto job = startSessionJob<TelnyxSettingsSave>(m_container, ActionReporter(this), fromForm());
        co_await whileAlive(this, job->result());
        // Uses the verdict from before the wait, which belongs to the values that were sent. The
        // field may hold something else by now.
        if (limitSaved) {
            AppToast::success(this, QStringLiteral("Settings saved."));
        } else {
            AppToast::warning(this, QStringLiteral("Settings saved, except the monthly spend limit."));
        }
    } catch (const OwnerGone&) {
        // The form no longer exists in this case, so neither the toast nor the button below may be
        // touched. Passing the exception on ends the coroutine before it reaches them.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Runs after a failed save too, so the user can try again.
    m_save->setBusy(false);
    m_save->setEnabled(true);
}

// One state for the four account actions, which keeps them from overlapping. The Save button is
// not in the list and remains usable while a check runs.
void SettingsForm::setRunning(bool running) {
    m_running = running;
    for (QPushButton* button : {m_test, m_verify, m_sync, m_balance}) {
        button->setEnabled(!running);
    }
    m_progress->setVisible(running);
}

// Makes the slot match m_results: a panel when there are results, an empty hidden slot when there
// are none.
void SettingsForm::showResults() {
    QWidget* panel = m_results ? new DiagnosticsPanel(*diagnosticsTitle(), *m_results) : nullptr;
    WidgetSlot::replace(m_resultsSlot, m_resultsPanel, panel);
    m_resultsPanel = panel;
    m_resultsSlot->setVisible(panel != nullptr);
}

// Shared by the connection test and the webhook check. Title and action are taken by value because
// the coroutine goes on after the click handler that passed them has returned.
QCoro::Task<> SettingsForm::_run(QString title, Diagnostics action) {
    setRunning(true);
    m_resultsTitle = title;
    // Cleared and redrawn before the wait, so the results of an earlier check are never shown
    // under the new title. If the check fails, the panel stays hidden.
    m_results.reset();
    showResults();
    try {
        QCoro::Task<std::vector<DiagnosticResult>> running = action();
        std::vector<DiagnosticResult> results = co_await whileAlive(this, std::move(running));
        m_results = std::move(results);
        showResults();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // An error caught above ends up here as well, which frees the buttons and hides the progress
    // bar.
    setRunning(false);
}

QCoro::Task<> SettingsForm::_syncNumbers() {
    setRunning(true);
    try {
        const auto job = startSessionJob<PhoneNumberSync>(m_container, ActionReporter(this));
        const Json reply = co_await whileAlive(this, job->result());
        const auto message = reply.find("message");
        // The server's own wording is preferred. A missing message, or one that is not a string,
        // leads to the count below.
        if (message != reply.end() && message->is_string()) {
            AppToast::success(this, QString::fromStdString(message->get<std::string>()));
        } else {
            const auto total = reply.find("telnyx_total");
            // A reply with "telnyx_total" of 12 gives "Synced 12 number(s).", and one without a
            // numeric total gives 0 instead of an error.
            const qint64 count = total != reply.end() && total->is_number() ? total->get<qint64>() : 0;
            AppToast::success(this, QStringLiteral("Synced ") + QString::number(count) + QStringLiteral(" number(s)."));
        }
    } catch (const OwnerGone&) {
        // As in the other actions, a form that is gone must not be touched, so setRunning is
        // skipped.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    setRunning(false);
}

// The running state is not set here, so the progress bar does not appear for this action.
// whileAlive ends the wait if the form goes before the dialog is done.
QCoro::Task<> SettingsForm::_showBalance() {
    QCoro::Task<> showing = showTelnyxBalanceDialog(this, m_container);
    co_await whileAlive(this, std::move(showing));
}

}  // namespace zelmo
