/*
 * Shows the signed-in user's profile and lets them change their name and password. A stacked
 * layout switches between a blank widget at index 0 and the real page, which is built when the
 * first profile arrives. Each profile change refreshes the summary, but the name field is filled
 * once and then belongs to the user. Saving and changing the password each start a session job,
 * wait for it only while this widget lives, and report the outcome as a toast.
 */
#include "features/auth/presentation/profile_screen.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/auth/application/own_account_jobs.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/presentation/widgets/account_summary.h"
#include "features/auth/presentation/widgets/change_password_dialog.h"
#include "features/auth/presentation/widgets/width_aware_box.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kNameMaxWidth = 440;
// QMargins takes left, top, right, bottom, so the top is slightly tighter than the other sides.
const QMargins kCardPadding(20, 18, 20, 20);

// A name made of spaces counts as missing. Length is not checked here, because the field itself is
// capped in buildEditDetails().
std::optional<QString> checkFullName(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("Full name is required");
    }
    return std::nullopt;
}

}  // namespace

// The router is part of every page's constructor; this page never navigates.
ProfileScreen::ProfileScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container), m_stack(new QStackedLayout(this)) {
    m_stack->addWidget(new QWidget(this));  // nothing to show without a profile
    // Subscribes after the blank widget is in the stack, since showProfile() relies on index 0
    // being that widget.
    m_profile = container.listen(
        currentProfileProvider, [this](const std::optional<Profile>& profile) { showProfile(profile); }, true);
}

// The null test matters before the first profile, when the page has not been built yet.
bool ProfileScreen::hasContent() const { return m_page && m_stack->currentWidget() == m_page; }

// Runs once, from showProfile(). Until then the summary, name field and buttons are null, and so
// are the accessors that return them.
QWidget* ProfileScreen::buildPage() {
    m_summary = new AccountSummary;
    auto* header = new PageHeader(QStringLiteral("Profile"), QStringLiteral("Your account, line assignment and presence"));
    auto* account = new SectionCard(m_summary, kCardPadding, QStringLiteral("Account"));
    auto* details = new SectionCard(buildEditDetails(), kCardPadding, QStringLiteral("Edit details"));
    return new PageBody({header, account, details}, true, this);
}

QWidget* ProfileScreen::buildEditDetails() {
    auto* form = new WidthAwareBox;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_fullName = new TextField(
        {.label = QStringLiteral("Full name"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false, .check = checkFullName},
        form);
    m_fullName->setMaximumWidth(kNameMaxWidth);
    m_fullName->setMaxLength(FieldLimits::personName);
    column->addWidget(m_fullName);

    auto* buttons = new QWidget(form);
    auto* row = new WrapLayout(8, buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_save = new BusyButton(QStringLiteral("Save changes"), AppColors::onColor(), buttons, m_container.read(uiClockProvider));
    m_changePassword = new QPushButton(MaterialIcons::icon(u"lock_reset", palette().color(QPalette::Highlight)),
                                       QStringLiteral("Change password"), buttons);
    StyleRoles::apply(m_changePassword, StyleRole::Outlined);
    row->addWidget(m_save);
    row->addWidget(m_changePassword);
    column->addWidget(buttons);

    auto* note = new PlainLabel(QStringLiteral("Role, extension and number assignment can only be changed by a super admin."), form);
    note->setWordWrap(true);
    note->setFont(Typography::caption());
    Typography::setMuted(note);
    column->addWidget(note);

    // Enter in the field and the button share save(), whose busy test drops a second request while
    // one is running.
    connect(m_fullName->input(), &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_changePassword, &QPushButton::clicked, this, [this] { changePassword(); });
    return form;
}

void ProfileScreen::showProfile(const std::optional<Profile>& profile) {
    if (!profile) {
        // Only the visible widget changes. The built page stays in the stack with whatever was
        // typed, and is shown again when a profile returns.
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_page) {
        m_page = buildPage();
        m_stack->addWidget(m_page);
    }
    // The name is filled once, when the page first has a profile; later changes of the profile
    // (presence, a reload) must not overwrite what is being typed.
    if (!m_nameFilled) {
        m_nameFilled = true;
        m_fullName->setText(profile->fullName());
    }
    // Unlike the name, the summary is replaced on every change, so presence and assignment stay
    // current while the user is editing.
    m_summary->setProfile(*profile);
    m_stack->setCurrentWidget(m_page);
}

QCoro::Task<> ProfileScreen::save() {
    // The busy test comes first, so a repeated Enter during a save neither validates again nor
    // starts another job.
    if (m_save->isBusy() || !m_fullName->validate()) {
        co_return;
    }
    // Read afresh rather than kept from showProfile(), because the save needs the id of the
    // profile that is current now. Without one there is nothing to save, and the button has not
    // been made busy yet.
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    if (!profile) {
        co_return;
    }
    m_save->setBusy(true);
    try {
        const auto job = startSessionJob<ProfileSave>(m_container, ActionReporter(this), profile->id(), m_fullName->text());
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Profile updated."));
    } catch (const OwnerGone&) {
        // This widget has been destroyed, so it must not fall into the handler below, which would
        // use it as the toast's owner, or reach m_save after it.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Both a finished and a failed save end here, which lets the user try again.
    m_save->setBusy(false);
}

QCoro::Task<> ProfileScreen::changePassword() {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<ChangePasswordDialog> dialog = new ChangePasswordDialog(window());
    QCoro::Task<std::optional<QString>> asking = deletedAfter(dialog, dialog->ask());
    const std::optional<QString> password = co_await whileAlive(this, std::move(asking));
    // No value means no new password was given, so the method ends without a job or a toast.
    if (!password) {
        co_return;
    }
    // The wait for the answer stays outside this block, so only a failure of the job itself
    // becomes an error toast.
    try {
        const auto job = startSessionJob<PasswordChange>(m_container, ActionReporter(this), *password);
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Password updated."));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
