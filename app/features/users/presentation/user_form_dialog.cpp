/*
 * Builds a form that creates a user account or edits one, and saves it through a session job. The
 * constructor lays out the fields, and each text field registers a check along with its place in
 * the form. Whether a profile was passed in decides the shape: the password row and the
 * provisioning switch are built for a new account only, and their pointers stay null in an edit.
 * The chosen role is kept in m_role, which the dropdown updates and the explainer follows. On
 * saving, _submit() gathers the fields into one UserSave::Account, and show() wraps opening the
 * dialog and waiting for its answer.
 */
#include "features/users/presentation/user_form_dialog.h"

#include "core/utils/text/email_address.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/users/application/user_account_jobs.h"
#include "features/users/data/user_repository.h"
#include "features/users/presentation/widgets/role_explainer.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"

#include "fields/extension_rule.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Compared with the untrimmed length, so spaces count. The message in addPasswordRow() spells the
// number out and has to change with it.
constexpr int kShortestPassword = 8;

// Puts a blank test before an optional further check, so a field shows one message at a time: for
// the e-mail, "   " gives "Email is required", while "abc" goes on to emailProblem().
TextField::Check required(const QString& message, TextField::Check more = {}) {
    return [message, more](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) {
            return message;
        }
        // An empty `more` must not be called; without one, any text that is not blank passes.
        return more ? more(text) : std::nullopt;
    };
}

// Blank text never gets here from the form, as required() answers it first with its own message.
std::optional<QString> emailProblem(const QString& text) {
    if (!looksLikeEmailAddress(text)) {
        return QStringLiteral("Enter a valid email address");
    }
    return std::nullopt;
}

// The field is made without a parent; the layout it is later added to gives it one, and with that
// its owner.
TextField* field(const QString& label, const QString& hint, TextField::Check check = {}) {
    TextField::Options options;
    options.label = label;
    options.hint = hint;
    options.check = std::move(check);
    return new TextField(std::move(options));
}

QToolButton* smallButton(const QString& text, const QString& toolTip) {
    auto* button = new QToolButton;
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The base class reads `existing` for its title and button before it is moved into m_existing. The
// members after that must read m_existing instead, which works because it is declared ahead of
// m_isEdit, m_role and the rest.
UserFormDialog::UserFormDialog(state::ProviderContainer& container, std::optional<Profile> existing, QWidget* parent)
    : FormScaffoldDialog(existing ? QStringLiteral("Edit user") : QStringLiteral("Add user"),
                         existing ? QStringLiteral("Save changes") : QStringLiteral("Create user"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_existing(std::move(existing)),
      m_isEdit(m_existing.has_value()),
      m_role(m_existing ? m_existing->role() : AppRole(AppRole::agent)),
      m_name(field(QStringLiteral("Full name *"), {}, required(QStringLiteral("Full name is required")))),
      m_email(field(QStringLiteral("Email *"), {}, required(QStringLiteral("Email is required"), emailProblem))),
      m_extension(field(QStringLiteral("Extension"), QStringLiteral("2001"), ExtensionRule::problem)),
      m_roleBox(new AppDropdown(QStringLiteral("Role *"))),
      m_fields(new QVBoxLayout),
      m_explainerSlot(new QVBoxLayout),
      m_active(nullptr) {
    // The width is 92% of the parent's window, at most kWidth: a window of 500 gives 460, one of
    // 1000 gives 520. Without a parent kWidth stands in for the window, which gives 520 * 92 / 100
    // = 478.
    const int windowWidth = parent && parent->window() ? parent->window()->width() : kWidth;
    setMinimumWidth(0);
    setFixedWidth(qMin(kWidth, windowWidth * 92 / 100));
    setModal(true);
    // The dialog scrolls as a whole where the window is shorter than the form.
    m_fields->setSpacing(12);
    body()->addLayout(m_fields);

    m_name->setMaxLength(FieldLimits::personName);
    m_email->setMaxLength(FieldLimits::email);
    m_name->setText(m_existing ? m_existing->fullName() : QString());
    m_name->input()->setInputMethodHints(Qt::ImhPreferUppercase);
    addScrollingField(m_name);
    m_email->setText(m_existing ? m_existing->email() : QString());
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addScrollingField(m_email);
    // An edit has no password field, so m_password and its three buttons stay null there.
    if (!m_isEdit) {
        addPasswordRow();
    }

    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        m_roleBox->addItem(AppRole(role).label(), AppRole(role).wire());
    }
    m_roleBox->setCurrentValue(m_role.wire());
    // Connected after the starting value is set, so filling the dropdown does not reach setRole();
    // the call further down builds the first explainer. A missing or unknown value falls back to
    // agent.
    connect(m_roleBox, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        setRole(AppRole::find(value.isValid() ? std::optional(value.toString()) : std::nullopt).value_or(AppRole::agent));
    });
    // Set before the textChanged connection below, so an extension already stored is not checked
    // merely because the dialog opens.
    m_extension->setText(m_existing ? m_existing->extension().value_or(QString()) : QString());
    m_extension->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    // What was typed stays as typed, and the field says at once when it can be no extension (a letter,
    // a seventh digit); too few digits are named on saving. Nothing is dropped to make it fit.
    connect(m_extension->input(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // While an error shows, each change is checked in full, so the message can go as soon as
        // the text is right.
        if (m_extension->error() || !ExtensionRule::couldBecomeValid(text.trimmed())) {
            m_extension->validate();
        }
    });
    // The extension shares a row with the role instead of going through addScrollingField(), so
    // its check is registered by hand.
    addCheck([this] { return m_extension->validate(); });
    auto* roleRow = new QHBoxLayout;
    roleRow->setSpacing(12);
    roleRow->addWidget(m_roleBox, 2, Qt::AlignTop);
    roleRow->addWidget(m_extension, 1, Qt::AlignTop);
    m_fields->addLayout(roleRow);
    m_fields->addLayout(m_explainerSlot);
    setRole(m_role);

    // Only a new account offers this. In an edit m_provisionNow stays null, and _submit() tests
    // m_isEdit before touching it.
    if (!m_isEdit) {
        auto* provision = new SwitchRow(QStringLiteral("Provision a softphone credential now"),
                                        QStringLiteral("Required before they can place or receive calls. Needs a Credential "
                                                       "Connection ID in Telnyx Settings."));
        m_provisionNow = provision->toggle();
        m_provisionNow->setChecked(true);
        m_fields->addWidget(provision);
    }
    auto* active = new SwitchRow(QStringLiteral("Active"), QStringLiteral("An inactive account cannot sign in and loses all data access."));
    m_active = active->toggle();
    m_active->setChecked(m_existing ? m_existing->isActive() : true);
    m_fields->addWidget(active);

    // The form runs this when it is submitted. Everything _submit() reads, m_active included, has
    // been built by now.
    setSubmit([this] { return _submit(); });
    setFocusProxy(m_name->input());
}

// Keeps a field's place in the column and its check together. The check holds the bare pointer, so
// the field must live as long as the dialog can be submitted.
void UserFormDialog::addScrollingField(TextField* field) {
    m_fields->addWidget(field);
    addCheck([field] { return field->validate(); });
}

// Used for new accounts only. The generated password is an ordinary starting text: it can be typed
// over, and is then held to the minimum length.
void UserFormDialog::addPasswordRow() {
    TextField::Options options;
    options.label = QStringLiteral("Password *");
    options.check = [](const QString& text) -> std::optional<QString> {
        if (text.size() < kShortestPassword) {
            return QStringLiteral("Use at least 8 characters");
        }
        return std::nullopt;
    };
    m_password = new TextField(std::move(options));
    m_password->setText(UserRepository::generatePassword());
    m_password->setHelper(QStringLiteral("Auto-generated. Copy it before saving."), palette().color(QPalette::PlaceholderText));
    addScrollingField(m_password);

    m_showPassword = new QToolButton;
    m_showPassword->setAutoRaise(true);
    m_showPassword->setCursor(Qt::PointingHandCursor);
    // The echo mode itself is the state: a click hides the password unless it is hidden already.
    connect(m_showPassword, &QToolButton::clicked, this,
            [this] { setPasswordHidden(m_password->input()->echoMode() != QLineEdit::Password); });
    m_regenerate = smallButton(QStringLiteral("Regenerate"), QStringLiteral("Regenerate"));
    // Replaces whatever is in the field, a password typed by hand included.
    connect(m_regenerate, &QToolButton::clicked, this, [this] { m_password->setText(UserRepository::generatePassword()); });
    m_copy = smallButton(QStringLiteral("Copy"), QStringLiteral("Copy"));
    connect(m_copy, &QToolButton::clicked, this, [this] {
        // Copied untrimmed, exactly as _submit() sends it, so the copy and the saved password
        // agree.
        QApplication::clipboard()->setText(m_password->text());
        AppToast::success(this, QStringLiteral("Password copied."));
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    buttons->addWidget(m_showPassword);
    buttons->addWidget(m_regenerate);
    buttons->addWidget(m_copy);
    m_fields->addLayout(buttons);
    // Comes last because it needs both the field and the eye button. It starts the password
    // readable and gives the button its first icon and tooltip.
    setPasswordHidden(false);
}

// The icon and tooltip name what the next click does, not the present state: a hidden password
// shows "visibility" and "Show".
void UserFormDialog::setPasswordHidden(bool hidden) {
    m_password->input()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_showPassword->setIcon(MaterialIcons::icon(hidden ? u"visibility" : u"visibility_off",
                                               palette().color(QPalette::WindowText)));
    m_showPassword->setToolTip(hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
}

// Swaps in a new explainer for each role. The old one is hidden at once because deleteLater() only
// removes it when control is back in the event loop, and until then both would be seen.
void UserFormDialog::setRole(AppRole role) {
    m_role = role;
    if (m_explainer) {
        m_explainerSlot->removeWidget(m_explainer);
        m_explainer->hide();
        m_explainer->deleteLater();
    }
    m_explainer = new RoleExplainer(role);
    m_explainerSlot->addWidget(m_explainer);
}

// Reads all fields before the first wait, so later typing does not reach the job. Text is trimmed
// except the password, where spaces may be meant, and a blank extension is sent as none.
QCoro::Task<> UserFormDialog::_submit() {
    const QString extension = m_extension->text().trimmed();
    UserSave::Account account{.userId = m_existing ? std::optional(m_existing->id()) : std::nullopt,
                              .email = m_email->text().trimmed(),
                              .extension = extension.isEmpty() ? std::nullopt : std::optional(extension),
                              .fullName = m_name->text().trimmed(),
                              .isActive = m_active->isChecked(),
                              .role = m_role,
                              .password = m_isEdit ? QString() : m_password->text(),
                              .provisionNow = !m_isEdit && m_provisionNow->isChecked()};
    const auto job = startSessionJob<UserSave>(m_container, ActionReporter(this), std::move(account));
    // A false result means the account was saved without its credential, so it ends in a warning
    // and the submit still counts as done. A failure arrives as an exception, which is not caught
    // here and goes on to the form.
    if (!co_await whileAlive(this, job->result())) {
        AppToast::warning(parentWidget() ? parentWidget() : this, UserSave::kCredentialMissing);
    }
}

// The dialog is a child of `context`, which may destroy it while the question is open; the
// QPointer then turns null instead of dangling.
QCoro::Task<bool> UserFormDialog::show(state::ProviderContainer& container, QWidget* context, std::optional<Profile> existing) {
    QPointer<UserFormDialog> dialog = new UserFormDialog(container, std::move(existing), context);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool saved = co_await std::move(asking);
    co_return saved;
}

}  // namespace zelmo
