/*
 * Builds an editable form from one SMTP settings row, saves it and sends a test email. m_settings
 * holds the row last handed to setSettings, while the widgets and m_encryption hold what the user
 * sees, and comparing the two decides whether a new row may refill the fields. Saving and testing
 * run as coroutines that start a session job, wait for it while the form lives, and report by
 * toast. Neither writes the result into m_settings; a changed row comes in through setSettings.
 * The constructor must create the switch and both rows of fields before it calls setSettings and
 * starts watching the width.
 */
#include "features/email/presentation/smtp_settings_form.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/text/field_limits.h"
#include "features/auth/application/session_controller.h"
#include "features/email/application/smtp_settings_save.h"
#include "features/email/application/smtp_test_email_send.h"
#include "features/email/presentation/smtp_encryption.h"
#include "features/email/presentation/smtp_password_note.h"
#include "features/email/presentation/smtp_status_banner.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace zelmo {
namespace {

// The highest TCP port, 65535, has five digits, and the validator pattern below allows the same
// five. Length alone still lets 99999 be typed, so the port field's check asks
// SmtpEncryption::parsePort as well.
constexpr int kPortLength = 5;

// Gives the error message for text that is empty or only spaces, and nullopt when the text passes.
// "  " trims to "" and so gets the message.
std::optional<QString> required(const QString& text, const char* message) {
    return text.trimmed().isEmpty() ? std::optional(QString::fromUtf8(message)) : std::nullopt;
}

TextField* field(const QString& label, const QString& hint = {}, TextField::Check check = {}) {
    TextField::Options options;
    options.label = label;
    options.hint = hint;
    options.check = std::move(check);
    return new TextField(std::move(options));
}

// Stacks widgets and layouts in the order given. The list holds QObject pointers because that is
// the base class QWidget and QLayout share, and the casts sort them apart again; a part that is
// neither is skipped. The layouts take over the parts, so the caller keeps no ownership.
QWidget* column(std::initializer_list<QObject*> parts, int spacing) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QObject* part : parts) {
        if (auto* child = qobject_cast<QWidget*>(part)) {
            layout->addWidget(child);
        } else if (auto* inner = qobject_cast<QLayout*>(part)) {
            layout->addLayout(inner);
        }
    }
    return widget;
}

}  // namespace

SmtpSettingsForm::SmtpSettingsForm(state::ProviderContainer& container, const SmtpSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_settings(settings),
      m_encryption(settings.encryption),
      m_host(field(QStringLiteral("Host *"), QStringLiteral("smtp.gmail.com"),
                   [](const QString& text) { return required(text, "A host is required."); })),
      m_port(field(QStringLiteral("Port *"), {},
                   [](const QString& text) -> std::optional<QString> {
                       if (SmtpEncryption::parsePort(text)) {
                           return std::nullopt;
                       }
                       return QStringLiteral("Enter a valid port.");
                   })),
      m_username(field(QStringLiteral("Username *"), QStringLiteral("usually the full email address"),
                       [](const QString& text) { return required(text, "A username is required."); })),
      m_fromName(field(QStringLiteral("From name"), QStringLiteral("ZELMO BPO"))),
      m_fromEmail(field(QStringLiteral("From email *"))),
      m_replyTo(field(QStringLiteral("Reply-to"))),
      m_encryptionChoice(new AppDropdown(QStringLiteral("Encryption"))),
      m_active(nullptr),
      m_banner(new SmtpStatusBanner),
      m_passwordNote(new SmtpPasswordNote),
      m_test(new QPushButton(MaterialIcons::icon(u"send", AppColors::brand()), QStringLiteral("Send test email"))),
      m_testSpinner(new Spinner(16, AppColors::brand(), nullptr, container.read(uiClockProvider))),
      m_save(new BusyButton(QStringLiteral("Save settings"), AppColors::onColor(), nullptr, container.read(uiClockProvider))),
      m_lastChange(new PlainLabel),
      m_storedChanged(new InfoNote(QStringLiteral("These settings were changed elsewhere while you were editing. "
                                                  "Saving replaces them with what is shown here."),
                                   MaterialIcons::icon(u"warning"), AppColors::warning())) {
    m_host->setMaxLength(FieldLimits::hostName);
    m_username->setMaxLength(FieldLimits::email);
    m_fromName->setMaxLength(FieldLimits::companyName);
    m_fromEmail->setMaxLength(FieldLimits::email);
    m_replyTo->setMaxLength(FieldLimits::email);
    fill(settings);
    m_port->input()->setMaxLength(kPortLength);
    m_port->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port->input()));
    m_port->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_fromEmail->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_replyTo->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_replyTo->setHelper(QStringLiteral("Leave blank to reply to the From address"), AppColors::muted());

    // The choices are added and the stored one selected before valueChanged is connected.
    // Otherwise a selection made while filling the list could reach chooseEncryption, which
    // replaces m_encryption and rewrites the port.
    for (const SmtpEncryption& choice : SmtpEncryption::choices()) {
        m_encryptionChoice->addItem(choice.label, choice.wire);
    }
    showEncryption(settings.encryption);
    connect(m_encryptionChoice, &AppDropdown::valueChanged, this,
            [this](const QVariant& value) { chooseEncryption(value.toString()); });

    auto* sending = new SwitchRow(QStringLiteral("Sending enabled"),
                                  QStringLiteral("Turning this off stops all outbound email, including booking "
                                                 "confirmations."));
    // The toggle belongs to the SwitchRow and is only borrowed here. It is null until this line,
    // and typed() dereferences it, so setSettings may not run any earlier.
    m_active = sending->toggle();
    m_active->setChecked(settings.isActive);
    m_storedChanged->hide();

    auto* connection = column({_row({m_host, m_port, m_encryptionChoice}), m_username, m_passwordNote}, 16);
    auto* sender = column({_row({m_fromName, m_fromEmail}), m_replyTo, sending}, 16);

    StyleRoles::apply(m_test, StyleRole::Outlined);
    m_testSpinner->hide();
    // A QCoro task starts at once and keeps running when its Task object is dropped, so the click
    // handlers need not hold on to what _sendTest and _save return.
    connect(m_test, &QPushButton::clicked, this, [this] { _sendTest(); });
    m_save->setIcon(MaterialIcons::icon(u"save", palette().color(QPalette::HighlightedText)));
    connect(m_save, &QPushButton::clicked, this, [this] { _save(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_test);
    buttons->addWidget(m_testSpinner);
    buttons->addStretch(1);
    buttons->addWidget(m_save);

    m_lastChange->setFont(Typography::caption());
    Typography::setTextColor(m_lastChange, AppColors::muted());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_banner);
    layout->addWidget(new SectionCard(connection, QMargins(16, 16, 16, 16), QStringLiteral("Connection")));
    layout->addWidget(new SectionCard(sender, QMargins(16, 16, 16, 16), QStringLiteral("Sender")));
    layout->addLayout(buttons);
    layout->addWidget(m_storedChanged);
    layout->addWidget(m_lastChange);
    // The fields already show this row, so the call mainly brings the banner, the password note,
    // the test button and the last-change line into step with it. m_settings equals the argument
    // here, so the changed-elsewhere note stays hidden.
    setSettings(settings);
    // Comes last because applyWidth turns the rows collected in m_rows, which the two column calls
    // above have filled by now.
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

// Remembers each row in m_rows so that applyWidth can turn it later. The equal stretch shares the
// width evenly, and the top alignment keeps a field in place when its neighbour is taller. The
// caller must put the row into a layout, which then owns it.
QBoxLayout* SmtpSettingsForm::_row(std::initializer_list<QWidget*> fields) {
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(16);
    for (QWidget* field : fields) {
        row->addWidget(field, 1, Qt::AlignTop);
    }
    m_rows.append(row);
    return row;
}

void SmtpSettingsForm::applyWidth(int windowWidth) {
    const bool sideBySide = Breakpoints::isWide(windowWidth);
    for (QBoxLayout* row : m_rows) {
        row->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

// Overwrites whatever is typed in the text fields, so setSettings calls it only after finding no
// edits. The encryption and the switch are not covered and have to be set beside it. A missing
// reply-to shows as blank.
void SmtpSettingsForm::fill(const SmtpSettings& settings) {
    m_host->setText(settings.host);
    m_port->setText(QString::number(settings.port));
    m_username->setText(settings.username);
    m_fromName->setText(settings.fromName);
    m_fromEmail->setText(settings.fromEmail);
    m_replyTo->setText(settings.replyTo.value_or(QString()));
}

void SmtpSettingsForm::showEncryption(const QString& wire) {
    // A stored value none of the choices knows shows no choice, and is saved again as it is.
    const QSignalBlocker quiet(m_encryptionChoice);
    // findData gives -1 for an unknown value, and index -1 clears the selection. The signals are
    // blocked because chooseEncryption would otherwise run and could replace the port that came
    // with the row.
    m_encryptionChoice->combo()->setCurrentIndex(m_encryptionChoice->combo()->findData(wire));
    m_encryption = wire;
}

// Compares only what the user can edit here, so a row that differs just in passwordSet or
// updatedAt counts as the same. A missing reply-to equals a blank one, since the text field cannot
// tell the two apart.
bool SmtpSettingsForm::sameEditable(const SmtpSettings& a, const SmtpSettings& b) {
    return a.host == b.host && a.port == b.port && a.username == b.username && a.encryption == b.encryption &&
           a.fromName == b.fromName && a.fromEmail == b.fromEmail &&
           a.replyTo.value_or(QString()) == b.replyTo.value_or(QString()) && a.isActive == b.isActive;
}

// Starts from a copy of m_settings so that the parts without a field, such as the id, carry over.
// Port text that cannot be parsed becomes -1, which differs from a stored port such as 587 and so
// counts as an edit.
SmtpSettings SmtpSettingsForm::typed() const {
    SmtpSettings shown = m_settings;
    shown.host = m_host->text();
    shown.port = SmtpEncryption::parsePort(m_port->text()).value_or(-1);
    shown.username = m_username->text();
    shown.encryption = m_encryption;
    shown.fromName = m_fromName->text();
    shown.fromEmail = m_fromEmail->text();
    shown.replyTo = m_replyTo->text();
    shown.isActive = m_active->isChecked();
    return shown;
}

void SmtpSettingsForm::setSettings(const SmtpSettings& settings) {
    // The form follows the stored row only while it holds no edits; edits are never overwritten, and a
    // row changed elsewhere under them is said.
    const SmtpSettings typedNow = typed();
    // Both the old row and the new one are needed below: the old one tells whether the user has
    // edited, the new one whether the stored row moved.
    const SmtpSettings before = std::exchange(m_settings, settings);
    // Say the old host is "a". If "a" is typed and "b" arrives, the fields take "b". If "c" is
    // typed and "b" arrives, "c" stays and the note appears. If "c" is typed and "c" arrives, as
    // after a save, the note goes. If "c" is typed and "a" arrives again, nothing changes, and a
    // note already showing stays.
    if (sameEditable(typedNow, settings)) {
        m_storedChanged->hide();
    } else if (sameEditable(typedNow, before)) {
        fill(settings);
        showEncryption(settings.encryption);
        m_active->setChecked(settings.isActive);
        m_storedChanged->hide();
    } else if (!sameEditable(before, settings)) {
        m_storedChanged->show();
    }
    m_banner->setSettings(settings);
    m_passwordNote->setPasswordSet(settings.passwordSet);
    // A row that arrives during a test must not enable the button again, hence the check of
    // m_testing as well as of the row.
    m_test->setEnabled(!m_testing && settings.isUsable());
    m_lastChange->setVisible(settings.updatedAt.has_value());
    if (settings.updatedAt) {
        m_lastChange->setText(QStringLiteral("Last changed by ") + settings.updatedByName.value_or(QStringLiteral("someone")) +
                              u' ' + Fmt::relative(settings.updatedAt, *m_container.read(uiClockProvider)));
    }
}

// isVisibleTo asks whether the line would show if the form did, so the text can be read before the
// form is on screen. With no updatedAt the line is hidden and the result is empty.
QString SmtpSettingsForm::lastChangeText() const { return m_lastChange->isVisibleTo(this) ? m_lastChange->text() : QString(); }

// Runs for a choice made in the dropdown, not for one set by showEncryption. The port is worked
// out from its present text and the new encryption, so the two change together.
void SmtpSettingsForm::chooseEncryption(const QString& wire) {
    m_encryption = wire;
    m_port->setText(SmtpEncryption::portAfterChoosing(m_port->text(), wire));
}

// The button's state is computed again from m_settings when a test ends, because setSettings may
// have brought in a row that is no longer usable meanwhile.
void SmtpSettingsForm::setTesting(bool testing) {
    m_testing = testing;
    m_testSpinner->setVisible(testing);
    m_test->setEnabled(!testing && m_settings.isUsable());
}

QCoro::Task<> SmtpSettingsForm::_save() {
    bool valid = true;
    for (TextField* field : {m_host, m_port, m_username}) {
        // validate() stands before the && so that each of the three fields is checked even after
        // one has failed. With the host blank and the port invalid, both are validated in the same
        // pass.
        valid = field->validate() && valid;
    }
    if (!valid) {
        co_return;
    }
    // The values are copied before the wait, so typing during the save does not alter what is
    // sent. Dereferencing the parsed port relies on the validation above, whose port check rejects
    // text that parsePort cannot read.
    SmtpSettingsInput input{.id = m_settings.id,
                            .host = m_host->text(),
                            .port = *SmtpEncryption::parsePort(m_port->text()),
                            .username = m_username->text(),
                            .encryption = m_encryption,
                            .fromName = m_fromName->text(),
                            .fromEmail = m_fromEmail->text(),
                            .replyTo = m_replyTo->text(),
                            .isActive = m_active->isChecked()};
    m_saving = true;
    m_save->setBusy(true);
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<SmtpSettingsSave>(m_container, ActionReporter(this), std::move(input));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    } else {
        AppToast::success(this, QStringLiteral("SMTP settings saved."));
    }
    m_saving = false;
    m_save->setBusy(false);
}

// Sends to the signed-in user's own address. Only that address is handed to the job, so unsaved
// edits in the form are not passed along. Without a profile, or with a blank address, it warns and
// starts nothing.
QCoro::Task<> SmtpSettingsForm::_sendTest() {
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    const QString address = profile ? profile->email().trimmed() : QString();
    if (address.isEmpty()) {
        AppToast::warning(this, QStringLiteral("Your profile has no email address to test to."));
        co_return;
    }
    // From here on, success and failure both have to reach setTesting(false) at the end, or the
    // spinner would stay and the button remain disabled. Only OwnerGone skips it.
    setTesting(true);
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<SmtpTestEmailSend>(m_container, ActionReporter(this), address);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    } else {
        AppToast::success(this, QStringLiteral("Test email sent to ") + address + QStringLiteral("."));
    }
    setTesting(false);
}

}  // namespace zelmo
