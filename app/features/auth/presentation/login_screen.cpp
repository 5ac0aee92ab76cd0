/*
 * Builds the sign-in page and runs its sign-in. The constructor first assembles the card, then
 * subscribes to the session, attaches the width watcher and starts filling in a remembered
 * account; those later steps use widgets and layouts that the card step creates. A submit checks
 * both fields, locks the form through m_busy and waits for a free coroutine that signs in and
 * updates the remembered accounts. The same flag stops a late remembered account from overwriting
 * a form that is already being sent. Nothing here leaves the page on success.
 */
#include "features/auth/presentation/login_screen.h"

#include "core/theme/theme_colors.h"
#include "core/utils/text/email_address.h"
#include "core/errors/app_failure.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/data/remembered_accounts.h"
#include "features/auth/presentation/reset_password_dialog.h"
#include "features/auth/presentation/widgets/login_backdrop.h"
#include "features/auth/presentation/widgets/login_banner.h"
#include "features/auth/presentation/widgets/password_field.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_logo.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/window_width_watcher.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kLoginButtonHeight = 55;
constexpr int kFieldHeight = 46;

// Checks a trimmed copy, so spaces alone count as empty and get the "required" message rather than
// the "valid address" one. No value means the text is accepted.
std::optional<QString> checkEmail(const QString& text) {
    const QString email = text.trimmed();
    if (email.isEmpty()) {
        return QStringLiteral("Email is required");
    }
    if (!looksLikeEmailAddress(email)) {
        return QStringLiteral("Enter a valid email address");
    }
    return std::nullopt;
}

QLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Signs in, then remembers the account or forgets it. Both finish even when the guard removes the sign-in
// page meanwhile; only the page's own feedback needs it to be there.
QCoro::Task<> signInAndRemember(state::ProviderContainer& container, QString email, QString password, bool remember) {
    // A failed sign-in throws out of this wait, so the steps below never store or forget anything
    // for a rejected password.
    QCoro::Task<> signingIn = container.notifier(sessionControllerProvider).signIn(email, password);
    co_await std::move(signingIn);
    // Desktop platforms have no autofill service whose context would need closing here.
    const std::shared_ptr<RememberedAccounts> accounts = container.read(rememberedAccountsStoreProvider);
    if (remember) {
        // Usually the new session's profile is still loading, so name and role are stored empty.
        const std::optional<Profile> profile = container.read(currentProfileProvider);
        QCoro::Task<> remembering = accounts->remember(email, profile ? profile->fullName() : QString(), password,
                                                       profile ? profile->role().label() : QString());
        co_await std::move(remembering);
    } else {
        // Signing in with the box unticked also removes an entry that an earlier sign-in stored
        // for this address.
        QCoro::Task<> forgetting = accounts->forget(email);
        co_await std::move(forgetting);
    }
    // Comes after the store has finished, so whoever reads the provider next gets a list that
    // includes this change. If the store throws, this is skipped.
    container.invalidate(rememberedAccountsProvider);
}

}  // namespace

// The router is part of every page's constructor; the guard does all of this page's navigation.
LoginScreen::LoginScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container) {
    // The backdrop fills the page without margins and holds the scroll area, so it stays in place
    // while the card scrolls over it.
    auto* backdrop = new LoginBackdrop(this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(backdrop);

    // The card sits in the middle of a scrolling page, so a short window can still reach the button.
    auto* page = new QWidget;
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The factor of 100 against 1 on each side gives the card nearly all of a narrow row. Once it
    // reaches its maximum of 430 the stretches share the rest: in a row 1000 wide, about 285 on
    // each side.
    row->addWidget(buildCard(), 100);
    row->addStretch(1);
    m_pageLayout->addLayout(row);
    m_pageLayout->addStretch(1);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    backdropLayout->addWidget(new QuietScrollArea(page, Qt::Vertical, backdrop));

    // The callback writes to m_sessionBanner, so buildCard() must have run before this. Any state
    // other than signed out clears the banner.
    m_session = container.listen(
        sessionControllerProvider,
        [this](const SessionState& session) {
            m_sessionBanner->setMessage(session.isSignedOut() ? session.message() : std::nullopt);
        },
        true);
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
    // Must stay after the card is built, because the coroutine runs inside this call until its
    // first real wait and later writes to the fields. The dropped task does not cancel it; it
    // carries on from the event loop.
    restoreRememberedCredentials();
}

QWidget* LoginScreen::buildCard() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(kCardMaxWidth);
    // The Maximum policy keeps the card from growing taller than its size hint, so spare height
    // goes to the stretches above and below it.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The object name in the selector limits the border and background to this frame; a bare rule
    // would also reach the child widgets.
    card->setStyleSheet(QStringLiteral(
        "#loginCard { background: palette(button); border: 1px solid palette(mid); border-radius: 16px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(48);
    shadow->setOffset(0, 12);
    shadow->setColor(ThemeColors::shadow(40));
    card->setGraphicsEffect(shadow);

    // The margins of this layout are left to applyWidth(), which picks them by window width.
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setSpacing(14);
    m_cardLayout->addWidget(buildTitleBlock());
    m_cardLayout->addSpacing(6);

    // Two banners, because the messages have different lifetimes: submit() clears and sets the
    // error, while the session listener alone controls the other. Both can show at once.
    m_sessionBanner = new LoginBanner(AppColors::warning(), card);
    m_errorBanner = new LoginBanner(AppColors::danger(), card);
    m_cardLayout->addWidget(m_sessionBanner);
    m_cardLayout->addWidget(m_errorBanner);

    m_email = new TextField({.label = std::nullopt,
                             .hint = QStringLiteral("Email address"),
                             .leadingIcon = MaterialIcons::icon(u"mail_outline", AppColors::muted()),
                             .hidden = false,
                             .check = checkEmail},
                            card);
    // These hints only guide on-screen keyboards and do not filter what is typed, so checkEmail is
    // still needed.
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->input()->setMinimumHeight(kFieldHeight);
    m_password = new PasswordField(card);
    m_password->input()->setMinimumHeight(kFieldHeight);
    m_cardLayout->addWidget(m_email);
    m_cardLayout->addWidget(m_password);
    m_cardLayout->addWidget(buildOptionsRow());

    m_login = new BusyButton(QStringLiteral("LOGIN"), AppColors::onColor(), card, m_container.read(uiClockProvider));
    m_login->setButtonHeight(kLoginButtonHeight);
    m_login->setDefault(true);
    m_login->setCursor(Qt::PointingHandCursor);
    QFont loginFont = Typography::strong();
    loginFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_login->setFont(loginFont);
    m_cardLayout->addSpacing(4);
    m_cardLayout->addWidget(m_login);

    // Enter walks through the form: from the address to the password, and from there it submits.
    // The empty qOverload picks the setFocus() without a focus reason, which fits a signal without
    // arguments.
    connect(m_email->input(), &QLineEdit::returnPressed, m_password->input(), qOverload<>(&QWidget::setFocus));
    connect(m_password->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_login, &QPushButton::clicked, this, [this] { submit(); });
    return card;
}

QWidget* LoginScreen::buildTitleBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppLogo(76, 38, block), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    QFont product = Typography::strong();
    product.setPointSizeF(product.pointSizeF() * 1.1);
    column->addWidget(centredLabel(QStringLiteral("Zelmo Call Center"), product, block));
    column->addSpacing(4);

    QFont overline = Typography::overline();
    overline.setLetterSpacing(QFont::AbsoluteSpacing, 2.6);
    auto* employee = centredLabel(QStringLiteral("EMPLOYEE LOGIN"), overline, block);
    Typography::setTextColor(employee, AppColors::brand());
    column->addWidget(employee);
    column->addSpacing(14);

    QFont welcome = Typography::headline();
    welcome.setPointSizeF(welcome.pointSizeF() * 1.2);
    column->addWidget(centredLabel(QStringLiteral("Welcome"), welcome, block));
    return block;
}

QWidget* LoginScreen::buildOptionsRow() {
    auto* options = new QWidget;
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_remember = new AppCheckBox(QStringLiteral("Remember Me"), options);
    // Ticked from the start, so a sign-in stores the account unless the user opts out.
    m_remember->setChecked(true);
    m_forgot = new LinkButton(QStringLiteral("Forgot Password?"), options);
    row->addWidget(m_remember);
    row->addStretch(1);
    row->addWidget(m_forgot);
    connect(m_forgot, &QPushButton::clicked, this, [this] { openResetDialog(); });
    return options;
}

// Changes margins only; the card's width limit stays the same. Page and card margins together take
// 2 x (12 + 20) = 64 of the width on a phone and 2 x (24 + 36) = 120 otherwise.
void LoginScreen::applyWidth(int windowWidth) {
    if (Breakpoints::isPhone(windowWidth)) {
        m_pageLayout->setContentsMargins(12, 20, 12, 20);
        m_cardLayout->setContentsMargins(20, 26, 20, 24);
    } else {
        m_pageLayout->setContentsMargins(24, 40, 24, 40);
        m_cardLayout->setContentsMargins(36, 36, 36, 32);
    }
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown again, for instance after being hidden. The flag limits the jump to the
    // address field to the first time, so focus is not pulled away later.
    if (!m_focused) {
        m_focused = true;
        m_email->input()->setFocus();
    }
}

// Flag and widgets change together here: submit() and the restore step trust m_busy, while the
// user sees the disabled inputs.
void LoginScreen::setBusy(bool busy) {
    m_busy = busy;
    m_email->input()->setEnabled(!busy);
    m_password->input()->setEnabled(!busy);
    m_remember->setEnabled(!busy);
    m_forgot->setEnabled(!busy);
    m_login->setBusy(busy);
}

void LoginScreen::openResetDialog() {
    // The parent is the top-level window, not this page, and no pointer is kept, so the dialog
    // deletes itself on close. open() returns at once.
    auto* dialog = new ResetPasswordDialog(m_container, m_email->text().trimmed(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<> LoginScreen::submit() {
    if (m_busy) {
        co_return;
    }
    m_errorBanner->setMessage(std::nullopt);
    // Both checks run before either result is tested. Joining the calls with && would skip the
    // password check, and its message, whenever the address is wrong.
    const bool emailValid = m_email->validate();
    const bool passwordValid = m_password->validate();
    if (!emailValid || !passwordValid) {
        co_return;
    }
    setBusy(true);
    std::optional<QString> failure;
    try {
        // The texts and the tick are passed by value into the coroutine's own frame, so it does
        // not need this page's widgets once it has started.
        QCoro::Task<> signingIn = signInAndRemember(m_container, m_email->text(), m_password->text(), m_remember->isChecked());
        co_await whileAlive(this, std::move(signingIn));
    } catch (const OwnerGone&) {
        // The page no longer exists at this point. The handler below would swallow the exception,
        // and the code after it would then touch destroyed members.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    if (failure) {
        m_errorBanner->setMessage(failure);
    }
    // Reached after success as well as failure, so the form is usable again for as long as the
    // page stays.
    setBusy(false);
}

QCoro::Task<> LoginScreen::restoreRememberedCredentials() {
    std::optional<RememberedAccount> latest;
    std::optional<QString> password;
    try {
        const std::shared_ptr<RememberedAccounts> accounts = m_container.read(rememberedAccountsStoreProvider);
        QCoro::Task<QList<RememberedAccount>> loading = accounts->load();
        const QList<RememberedAccount> remembered = co_await whileAlive(this, std::move(loading));
        // Nothing remembered: the form stays empty and the box keeps its tick.
        if (remembered.isEmpty()) {
            co_return;
        }
        latest = remembered.first();
        QCoro::Task<std::optional<QString>> reading = accounts->passwordFor(latest->email);
        password = co_await whileAlive(this, std::move(reading));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // Covers both reads, so a failing password lookup leaves the address unfilled too. A
        // lookup that merely finds no password still fills in the address.
        co_return;
    }
    // The keyring can take seconds to answer: what the user typed or sent meanwhile wins.
    if (m_busy || m_email->input()->isModified() || m_password->input()->isModified()) {
        co_return;
    }
    m_email->setText(latest->email);
    if (password && !password->isEmpty()) {
        m_password->fillRemembered(*password);
    }
    m_remember->setChecked(true);
}

}  // namespace zelmo
