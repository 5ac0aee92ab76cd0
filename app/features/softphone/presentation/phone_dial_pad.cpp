/*
 * Draws a bottom-sheet dial pad whose number lives in the calling page's field, not in the sheet.
 * Key presses, the delete button and the number menus change that field and then call render(),
 * which reads the text back and sets the labels, buttons and spinner from it. render() also runs
 * on softphone changes and resizes, and through watchMatches() it keeps one contact search
 * subscribed for the current number. Dialling goes through _dial(), which holds _dialing true
 * while the field's own dial action runs.
 */
#include "features/softphone/presentation/phone_dial_pad.h"

#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/number_actions.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "features/softphone/presentation/widgets/fading_picture.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace zelmo {
namespace {

constexpr int kMaxMatches = 6;
constexpr std::chrono::milliseconds kNumberFade{150};
// With two digits the provider returns an empty list and never asks the repository.
constexpr int kMinDigits = 3;
constexpr int kLongPressMs = 500;

// Steps the size down as the text grows: up to 14 characters give 28, 15 to 18 give 24, longer
// ones 20. Spaces and signs count too. The 18 for an empty number is the size of the placeholder
// text.
int numberPixelSize(const QString& number) {
    if (number.isEmpty()) {
        return 18;
    }
    return number.size() < 15 ? 28 : number.size() <= 18 ? 24 : 20;
}

}  // namespace

std::vector<Contact> numberMatches(const QString& digits, const std::vector<Contact>& contacts) {
    std::vector<Contact> matches;
    for (const Contact& contact : contacts) {
        const auto phones = contact.phones();
        // The saved number is reduced to digits as well, so "555-0100" is found by "5501". An
        // empty `digits` is contained in any string, so it would match every contact that has a
        // phone; the provider's length check keeps that case out.
        const bool matching = std::any_of(phones.begin(), phones.end(),
                                          [&](const Contact::Phone& phone) { return Phone::digits(phone.number).contains(digits); });
        if (matching && matches.size() < kMaxMatches) {
            matches.push_back(contact);
        }
    }
    return matches;
}

// The contact search also matches names, so the contacts it finds are kept only when a number holds the digits.
const state::FutureProviderFamily<std::vector<Contact>, QString> _mobileNumberMatchesProvider{
    "mobileNumberMatches",
    [](state::Ref& ref, const QString& number) -> QCoro::Task<std::vector<Contact>> {
        // `number` is a reference, so its digits are copied into the coroutine before the wait and
        // nothing after the co_await reads it.
        const QString digits = Phone::digits(number);
        if (digits.size() < kMinDigits) {
            co_return std::vector<Contact>{};
        }
        // Watched only past the length check, so a short number doesn't depend on the repository.
        // The local shared_ptr also keeps the repository alive until the search has finished.
        const std::shared_ptr<ContactRepository> contacts = ref.watch(contactRepositoryProvider);
        QCoro::Task<std::vector<Contact>> search = contacts->list(ContactFilter{.search = digits});
        const std::vector<Contact> found = co_await std::move(search);
        co_return numberMatches(digits, found);
    },
    state::autoDispose};

MobileDialPadSheet::MobileDialPadSheet(state::ProviderContainer& container, routing::Router& router,
                                       CallingNumberField number, qreal heightShare, QWidget* parent)
    : CallingBottomSheet(parent, heightShare), m_container(container), m_router(router), m_field(std::move(number)) {
    setAccessibleName(QStringLiteral("Dial pad"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 28, 20, 20);
    column->setSpacing(8);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(4);
    m_numberLabel = new ElidedLabel(QString(), 1, this);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    // The number is handed over as a function, so the menu can read the field's current text. The
    // menu is built before the row is filled because its width sets the left spacing.
    m_menu = new NumberActionsMenu(m_container, m_router, [this] { return _number(); }, [this] { render(); }, this);
    // The menu's width on the left too, so the number stays centred.
    numberRow->addSpacing(m_menu->sizeHint().width());
    numberRow->addWidget(m_numberLabel, 1);
    numberRow->addWidget(m_menu);
    column->addLayout(numberRow);

    m_contact = new PlainLabel(QString(), this);
    m_contact->setAlignment(Qt::AlignCenter);
    Typography::setMuted(m_contact);
    column->addWidget(m_contact);

    Clock* clock = m_container.read(uiClockProvider);
    // The sheet has no final height yet, so it is estimated from the window: 900 high with a share
    // of 0.6 gives 540, below 560, hence compact. The keypad gets this value once, while render()
    // uses the real height through isCompact().
    const bool compact = parent && parent->window()->height() * heightShare < kCompactBelow;
    m_keypad = new CallingKeypad({.letters = true, .plusOnHold = true, .compact = compact, .clock = clock},
                                 [this](const QString& key) { _digit(key); }, this);
    column->addWidget(m_keypad, 1);

    auto* bottom = new QHBoxLayout;
    m_options = new QToolButton(this);
    m_options->setIcon(MaterialIcons::icon(u"badge", AppColors::muted()));
    m_options->setToolTip(QStringLiteral("Number options"));
    m_options->setAccessibleName(QStringLiteral("Number options"));
    m_options->setIconSize({24, 24});
    connect(m_options, &QToolButton::clicked, this, [this] {
        NumberActionsMenu::_showNumberActions(this, m_container, m_router, _number(), [this] { render(); });
    });

    m_call = new QPushButton(this);
    m_call->setAccessibleName(QStringLiteral("Call"));
    m_call->setIconSize({30, 30});
    m_spinner = new Spinner(26, AppColors::onColor(), m_call, clock);
    connect(m_call, &QPushButton::clicked, this, [this] { _dial(); });

    m_delete = new QToolButton(this);
    m_delete->setIcon(MaterialIcons::icon(u"backspace", AppColors::muted()));
    m_delete->setToolTip(QStringLiteral("Delete digit"));
    m_delete->setAccessibleName(QStringLiteral("Delete digit"));
    m_delete->setIconSize({24, 24});
    // A tap deletes one digit; a hold empties the number.
    connect(m_delete, &QToolButton::pressed, this, [this, clock] {
        m_deleteHold = clock->singleShot(std::chrono::milliseconds(kLongPressMs), [this] { clearNumber(); });
    });
    connect(m_delete, &QToolButton::released, this, [this] {
        // Read before reset(), which destroys the timer. Released after 200 ms, the timer is still
        // active and one digit goes; after 700 ms it has fired and clearNumber() has already run,
        // so no backspace follows.
        const bool tapped = m_deleteHold && m_deleteHold->isActive();
        m_deleteHold.reset();
        if (tapped) {
            m_field.onBackspace();
            render();
        }
    });
    bottom->addStretch(1);
    bottom->addWidget(m_options);
    bottom->addStretch(1);
    bottom->addWidget(m_call);
    bottom->addStretch(1);
    bottom->addWidget(m_delete);
    bottom->addStretch(1);
    column->addLayout(bottom);

    m_softphone = m_container.listen(softphoneControllerProvider, [this](const SoftphoneState&) { render(); });
    // Must stay after the widgets are built, since render() uses the labels, buttons and spinner
    // through pointers that have no initial value.
    render();
}

MobileDialPadSheet::~MobileDialPadSheet() = default;

// Trimmed, so a field holding only spaces counts as empty everywhere in the sheet.
QString MobileDialPadSheet::_number() const { return m_field.field->text().trimmed(); }

bool MobileDialPadSheet::isCompact() const { return height() < kCompactBelow; }

void MobileDialPadSheet::_digit(const QString& key) {
    m_field.onDigit(key);
    render();
}

void MobileDialPadSheet::clearNumber() {
    m_field.field->clear();
    render();
}

QCoro::Task<> MobileDialPadSheet::_dial() {
    const SoftphoneState state = m_container.read(softphoneControllerProvider);
    // Repeats the conditions that enable the call button in render(), because _dial() can also be
    // called directly; keep the two in step. _dialing turns away a second call during the wait.
    if (_dialing || state.status() != SoftphoneStatus::registered || state.hasCall() || !Phone::isDialable(_number())) {
        co_return;
    }
    _dialing = true;
    render();
    co_await whileAlive(this, m_field.onDial());
    // Read afresh, as `state` is a copy from before the wait. Without a call the sheet stays open
    // and the button leaves its dialling look.
    const bool callUp = m_container.read(softphoneControllerProvider).hasCall();
    _dialing = false;
    render();
    if (callUp) {
        accept();
    }
}

void MobileDialPadSheet::resizeEvent(QResizeEvent* event) {
    CallingBottomSheet::resizeEvent(event);
    render();
}

void MobileDialPadSheet::watchMatches() {
    const QString number = _number();
    // render() runs often with an unchanged number; returning here keeps the running search
    // instead of subscribing again.
    if (number == m_watchedNumber && m_matches.isActive()) {
        return;
    }
    m_watchedNumber = number;
    m_match.reset();
    // The key is the text as typed, so "555 01" and "55501" are separate entries although they
    // search for the same digits. The callback writes the contact line itself, since render()
    // would lead back into this method. With no value or an empty list the line is hidden.
    m_matches = m_container.listen(
        _mobileNumberMatchesProvider(number),
        [this](const state::AsyncValue<std::vector<Contact>>& matches) {
            const auto found = matches.valueOrNull();
            m_match = found && !found->empty() ? std::optional(found->front()) : std::nullopt;
            m_contact->setText(m_match ? m_match->displayName() : QString());
            m_contact->setVisible(m_match.has_value());
        },
        true);
}

void MobileDialPadSheet::render() {
    watchMatches();
    const QString number = _number();
    const bool compact = isCompact();
    const QString shown = number.isEmpty() ? QStringLiteral("Enter phone number") : number;
    // Done before setText(), while the label still shows the old number. The first render, from
    // the constructor, doesn't fade because the label isn't visible yet.
    if (shown != m_numberLabel->text() && m_numberLabel->isVisible()) {
        detail::FadingPicture::crossFade(m_numberLabel->parentWidget(), m_numberLabel->geometry(), m_numberLabel,
                                         *m_container.read(uiClockProvider), kNumberFade);
    }
    m_numberLabel->setText(shown);
    QFont numberFont = font();
    numberFont.setPixelSize(numberPixelSize(number));
    numberFont.setWeight(number.isEmpty() ? QFont::Normal : QFont::DemiBold);
    m_numberLabel->setFont(numberFont);
    if (number.isEmpty()) {
        Typography::setMuted(m_numberLabel);
    } else {
        Typography::setTextColor(m_numberLabel, palette().color(QPalette::WindowText));
    }
    m_menu->setVisible(!number.isEmpty());
    m_options->setEnabled(!number.isEmpty());
    m_delete->setEnabled(!number.isEmpty());

    const SoftphoneState state = m_container.read(softphoneControllerProvider);
    m_call->setEnabled(state.status() == SoftphoneStatus::registered && !state.hasCall() && !_dialing &&
                       Phone::isDialable(number));
    // The radius is half the diameter, 34 for 68 or 36 for 72, which makes the button round. The
    // disabled colour needs HexArgb, as a plain name() would drop its opacity.
    const int diameter = compact ? 68 : 72;
    m_call->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; background: %2; padding: 0; min-height: %3px;"
                                         " max-height: %3px; min-width: %3px; max-width: %3px; }"
                                         "QPushButton:disabled { background: %4; }")
                              .arg(diameter / 2)
                              .arg(AppColors::success().name())
                              .arg(diameter)
                              .arg(AppColors::withOpacity(AppColors::success(), 0.35).name(QColor::HexArgb)));
    m_call->setFixedSize(diameter, diameter);
    m_call->setIcon(_dialing ? QIcon() : MaterialIcons::icon(u"phone", AppColors::onColor()));
    m_spinner->setVisible(_dialing);
    // Relative to the button, the spinner's parent: 26 wide on a 72 button gives (72 - 26) / 2 =
    // 23.
    m_spinner->move((diameter - m_spinner->width()) / 2, (diameter - m_spinner->height()) / 2);
}

}  // namespace zelmo
