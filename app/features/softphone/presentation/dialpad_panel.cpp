/*
 * Builds the floating dial pad and keeps it in step with three watched providers: the softphone
 * state, the caller-ID options and the contacts. Each watch stores the latest value in a member
 * and then redraws, through refresh() for the target, the call button and the status colours, or
 * through showCallerIds() for the choice of outgoing number. The keypad, paste and backspace
 * change just the text of the input, whose textChanged signal leads to refresh(). dial() sets
 * m_busy, starts a session job with the typed number and the chosen caller ID, and clears the
 * input once that job succeeds.
 */
#include "features/softphone/presentation/dialpad_panel.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/pasted_number.h"
#include "core/utils/phone/phone.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/softphone/application/call_dial.h"
#include "features/softphone/application/caller_id_options_provider.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "features/softphone/presentation/widgets/raised_panel.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {


constexpr int kCallDiameter = 52;
constexpr int kAvatar = 36;

// The green call circle; drawn faint while a call cannot be placed.
class DialButton : public QAbstractButton {
public:
    explicit DialButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("dialpadCall"));
        setAccessibleName(QStringLiteral("Call"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kCallDiameter, kCallDiameter);
    }
    // False while a call is being placed: the spinner then takes the icon's place. It is a plain
    // field, so code that changes it has to call update() as well, or the button keeps its old
    // picture.
    bool showsIcon = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Faint only when disabled with the icon showing. While dialling the button is disabled
        // too, but showsIcon is false then, so the circle stays at full strength behind the
        // spinner.
        painter.setOpacity(isEnabled() || !showsIcon ? 1.0 : 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? AppColors::success().darker(112) : AppColors::success());
        painter.drawEllipse(QRectF(rect()));
        if (showsIcon) {
            // A margin of 14 on each side leaves 52 - 28 = 24 pixels for the icon.
            MaterialIcons::icon(u"call", AppColors::onColor()).paint(&painter, rect().adjusted(14, 14, -14, -14));
        }
    }
};

// The first contact with a number that is `e164` once normalised.
const Contact* matchFor(const std::vector<Contact>& contacts, const std::optional<QString>& e164) {
    // Two empty optionals compare equal, so without this check a typed text that has no E.164 form
    // would match the first contact number that has none either.
    if (!e164) {
        return nullptr;
    }
    for (const Contact& contact : contacts) {
        for (const std::optional<QString>& number : {contact.phonePrimary, contact.phoneMobile, contact.phoneAlt}) {
            if (Phone::toE164(number) == e164) {
                // Points into the caller's vector, so it holds only until that vector is changed
                // or replaced. refresh() uses it at once and does not keep it.
                return &contact;
            }
        }
    }
    return nullptr;
}

QToolButton* iconButton(QStringView glyph, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // A click on one of these buttons leaves the focus in the number input, so that typing and
    // Enter go on working there after a paste or a backspace.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// Creates the widgets first and starts the watches last: their callbacks write to the header, the
// call button and the caller-ID bar through pointers that have no value until the code above them
// has run.
DialpadPanel::DialpadPanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("dialpadPanel"));
    auto* outer = new QVBoxLayout(this);
    // Room for the frame's shadow.
    outer->setContentsMargins(12, 12, 12, 12);
    // The panel takes its layout's size hint as its fixed size, so it grows or shrinks by itself
    // when a line such as the "not registered" notice appears or goes. Its width comes to 320 for
    // the frame plus 12 on each side, 344.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = new detail::RaisedPanel(14, this);
    frame->setFixedWidth(kWidth);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new detail::HeaderTint(this);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(14, 4, 6, 4);
    headerRow->setSpacing(8);
    m_headerIcon = new IconView(MaterialIcons::icon(u"dialpad"), AppColors::inactive(), 18, m_header);
    headerRow->addWidget(m_headerIcon);
    m_title = new PlainLabel(QStringLiteral("Dial pad"), m_header);
    m_title->setFont(Typography::strong());
    headerRow->addWidget(m_title, 1);
    QToolButton* back = iconButton(u"close", QStringLiteral("Back"), m_header);
    // The button does not hide the panel itself. It turns the shared open flag off, and taking the
    // panel away is left to whatever watches that flag.
    connect(back, &QToolButton::clicked, this, [this] { m_container.notifier(dialpadOpenProvider).set(false); });
    headerRow->addWidget(back);
    column->addWidget(m_header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 14);
    body->setSpacing(10);
    column->addLayout(body);

    auto* target = new QHBoxLayout;
    target->setSpacing(10);
    m_avatar = new PlainLabel(QString(), this);
    m_avatar->setObjectName(QStringLiteral("dialpadAvatar"));
    m_avatar->setFixedSize(kAvatar, kAvatar);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(Typography::strong());
    // A radius of half the side, 36 / 2 = 18, makes the square label a circle. HexArgb keeps the
    // 0.14 opacity in the colour's name, which the plain name() would drop.
    m_avatar->setStyleSheet(QStringLiteral("QLabel { border-radius: %1px; background: %2; color: %3; }")
                                .arg(kAvatar / 2)
                                .arg(AppColors::withOpacity(AppColors::brand(), 0.14).name(QColor::HexArgb),
                                     AppColors::brand().name()));
    target->addWidget(m_avatar);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_targetFirst = new PlainLabel(QString(), this);
    m_targetFirst->setObjectName(QStringLiteral("dialpadTarget"));
    m_targetFirst->setFont(Typography::strong());
    m_targetSecond = new PlainLabel(QString(), this);
    m_targetSecond->setFont(Typography::caption());
    Typography::setMuted(m_targetSecond);
    lines->addWidget(m_targetFirst);
    lines->addWidget(m_targetSecond);
    target->addLayout(lines, 1);
    body->addLayout(target);

    auto* display = new QHBoxLayout;
    display->setSpacing(2);
    QToolButton* pasteButton = iconButton(u"content_paste", QStringLiteral("Paste"), this);
    connect(pasteButton, &QToolButton::clicked, this, &DialpadPanel::paste);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("dialpadInput"));
    m_input->setPlaceholderText(QStringLiteral("Enter a number"));
    m_input->setAlignment(Qt::AlignCenter);
    // A hint for on-screen keyboards; it does not filter what is typed on a real keyboard or
    // pasted.
    m_input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Large, yet small enough for the hint "Enter a number" to show whole between the two buttons.
    QFont large = m_input->font();
    large.setPointSizeF(13);
    large.setWeight(QFont::DemiBold);
    m_input->setFont(large);
    m_input->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: none; background: transparent; padding: 4px; }"));
    // textChanged, unlike textEdited, also fires for setText(), which is why pressKey(), paste()
    // and backspace() do not call refresh() themselves.
    connect(m_input, &QLineEdit::textChanged, this, &DialpadPanel::refresh);
    QToolButton* backspaceButton = iconButton(u"backspace", QStringLiteral("Backspace"), this);
    connect(backspaceButton, &QToolButton::clicked, this, &DialpadPanel::backspace);
    display->addWidget(pasteButton);
    display->addWidget(m_input, 1);
    display->addWidget(backspaceButton);
    body->addLayout(display);

    // A hold on "0" gives the "+" of an international number, as on a phone.
    body->addWidget(new CallingKeypad({.letters = true,
                                       .plusOnHold = true,
                                       .compact = true,
                                       .keyHeight = 46,
                                       .clock = container.read(uiClockProvider)},
                                      [this](const QString& key) { pressKey(key); }, this));

    auto* callButton = new DialButton(this);
    m_call = callButton;
    m_callSpinner = new Spinner(22, AppColors::onColor(), m_call, container.read(uiClockProvider));
    // The spinner is a child placed by hand, outside any layout: if it is 22 wide, it starts at
    // (52 - 22) / 2 = 15. The sum stays right because the button's size is fixed.
    m_callSpinner->move((kCallDiameter - m_callSpinner->width()) / 2, (kCallDiameter - m_callSpinner->height()) / 2);
    m_callSpinner->hide();
    // The returned task is not awaited: dial() runs on by itself and shows its own errors.
    connect(m_call, &QAbstractButton::clicked, this, [this] { dial(); });
    // Enter dials, as the call button does, once a call can be placed.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_call->isEnabled()) {
            m_call->click();
        }
    });
    body->addSpacing(2);
    body->addWidget(m_call, 0, Qt::AlignHCenter);

    m_notReady = new PlainLabel(QStringLiteral("Softphone not registered -- a call cannot be placed yet."), this);
    m_notReady->setWordWrap(true);
    m_notReady->setAlignment(Qt::AlignHCenter);
    m_notReady->setFont(Typography::caption());
    Typography::setTextColor(m_notReady, AppColors::warning());
    body->addWidget(m_notReady);

    // Left empty here and filled by showCallerIds(). Having a layout of its own keeps the place at
    // the foot of the panel while the widget in it is replaced.
    m_callerIdBar = new QVBoxLayout;
    m_callerIdBar->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_callerIdBar);

    m_softphoneWatch = container.listen(
        softphoneControllerProvider,
        [this](const SoftphoneState& state) {
            m_softphone = state;
            refresh();
        },
        true);
    m_optionsWatch = container.listen(
        callerIdOptionsProvider,
        [this](const state::AsyncValue<QList<CallerIdOption>>& options) {
            // Still loading or failed: no options.
            m_options = options.valueOrNull().value_or(QList<CallerIdOption>());
            showCallerIds();
        },
        true);
    m_contactsWatch = container.listen(
        contactPickerProvider,
        [this](const state::AsyncValue<std::vector<Contact>>& contacts) {
            // Still loading or failed: nothing to match.
            m_contacts = contacts.valueOrNull().value_or(std::vector<Contact>());
            refresh();
        },
        true);
}

// Without the spaces around it, so an input of nothing but spaces counts as no number and keeps
// the call button off.
QString DialpadPanel::typedNumber() const { return m_input->text().trimmed(); }

void DialpadPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened from the dock, the number is what comes next; the button that opened it is gone.
    m_input->setFocus(Qt::OtherFocusReason);
}

// Adds the key at the end, wherever the cursor stands: "212" and "5" give "2125".
void DialpadPanel::pressKey(const QString& key) { m_input->setText(m_input->text() + key); }

// Replaces the whole input instead of inserting at the cursor. Where no number can be read from
// the clipboard its text goes in as it is, and a blank clipboard leaves the input untouched.
void DialpadPanel::paste() {
    const QString text = QApplication::clipboard()->text().trimmed();
    if (!text.isEmpty()) {
        // A number copied with a note after it ("(212) 555-0107 best after 5pm") comes without the note.
        const auto pasted = PastedNumber::read(text);
        m_input->setText(pasted ? pasted->number : text);
    }
}

// Removes the last character, wherever the cursor stands: "2125" becomes "212".
void DialpadPanel::backspace() {
    if (!m_input->text().isEmpty()) {
        m_input->setText(m_input->text().chopped(1));
    }
}

// Redraws what depends on the softphone state, the typed number, the contacts and m_busy, so code
// that changes one of these has to call it afterwards.
void DialpadPanel::refresh() {
    const bool ready = isReady();
    const QColor tone = ready ? AppColors::success() : AppColors::inactive();
    m_header->setColor(tone);
    m_headerIcon->setColor(tone);
    Typography::setTextColor(m_title, tone);

    const QString typed = typedNumber();
    if (typed.isEmpty()) {
        m_avatar->setText(QStringLiteral("--"));
        m_targetFirst->setText(QStringLiteral("No number yet"));
    } else if (const Contact* match = matchFor(m_contacts, Phone::toE164(typed)); match && !match->fullName.isEmpty()) {
        // A matching contact with an empty name does not come here but falls to the last branch,
        // where the formatted number stands in for the name.
        m_avatar->setText(Fmt::initials(match->fullName));
        m_targetFirst->setText(match->fullName);
        m_targetSecond->setText(Phone::format(typed));
    } else {
        const QString formatted = Phone::format(typed);
        m_avatar->setText(Fmt::initials(formatted));
        m_targetFirst->setText(formatted);
    }
    // The second line shows only when it adds something, that is the number under a contact's
    // name. For an unmatched number it keeps its earlier text, but the first line then equals the
    // formatted number and so the second is hidden.
    m_targetSecond->setVisible(!typed.isEmpty() && m_targetFirst->text() != Phone::format(typed));

    const bool callable = ready && !m_softphone.hasCall() && !typed.isEmpty();
    m_call->setEnabled(callable && !m_busy);
    // The constructor puts nothing but a DialButton in m_call; the header knows it as a
    // QAbstractButton because the class is local to this file.
    static_cast<DialButton*>(m_call)->showsIcon = !m_busy;
    m_callSpinner->setVisible(m_busy);
    m_call->update();
    m_notReady->setVisible(!ready);
}

// Rebuilds the bar from m_options. Afterwards one of m_noCallerId and m_callerIds is set and the
// other is null, and dial() tests m_callerIds for that. Deleting a widget also takes it out of the
// layout, and deleting null on the first run does nothing.
void DialpadPanel::showCallerIds() {
    delete m_noCallerId;
    m_noCallerId = nullptr;
    delete m_callerIds;
    m_callerIds = nullptr;
    if (m_options.isEmpty()) {
        m_noCallerId = new PlainLabel(QStringLiteral("No caller ID assigned"), this);
        m_noCallerId->setAlignment(Qt::AlignHCenter);
        m_noCallerId->setFont(Typography::caption());
        Typography::setMuted(m_noCallerId);
        m_callerIdBar->addWidget(m_noCallerId);
        return;
    }
    m_callerIds = new AppDropdown(QString(), this);
    m_callerIds->setObjectName(QStringLiteral("callerIdDropdown"));
    m_callerIds->addItem(QStringLiteral("Default caller ID"));
    bool chosenStillOffered = false;
    for (const CallerIdOption& option : m_options) {
        const QString number = Phone::format(option.number);
        const QString label = option.label.value_or(QString());
        // An option labelled "Sales" reads "Sales", two spaces, then the formatted number. The
        // value behind the item is the number as the option holds it, and that is what dial()
        // passes on.
        m_callerIds->addItem(label.isEmpty() ? number : label + QStringLiteral("  ") + number, option.number);
        chosenStillOffered = chosenStillOffered || option.number == m_chosenNumber;
    }
    // chosenStillOffered can be true only if m_chosenNumber holds a value, since a string does not
    // equal an empty optional. A choice missing from this list is not erased, so it is selected
    // again if a later list brings it back.
    m_callerIds->setCurrentValue(chosenStillOffered ? QVariant(*m_chosenNumber) : QVariant());
    // Connected after the value is set, so that selecting the default for want of the chosen
    // number cannot overwrite m_chosenNumber.
    connect(m_callerIds, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_chosenNumber = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    m_callerIdBar->addWidget(m_callerIds);
}

// Busy comes first, so that the button is off before the job starts and a second click cannot
// place a second call. The number and caller ID are read before the wait, so edits made during it
// do not alter this call.
QCoro::Task<> DialpadPanel::dial() {
    m_busy = true;
    refresh();
    const QString number = typedNumber();
    // The chosen number counts only while it is still among the options shown.
    const std::optional<QString> from =
        m_callerIds && m_callerIds->currentValue().isValid() ? std::optional<QString>(m_callerIds->currentValue().toString())
                                                             : std::nullopt;
    try {
        const auto job = startSessionJob<CallDial>(m_container, ActionReporter(this), number, from);
        co_await whileAlive(this, job->result());
        // Reached only on success: after a failure the number stays in the input for another try.
        m_input->clear();
    } catch (const OwnerGone&) {
        // The panel is gone by now, so neither the toast nor the lines after the try block may
        // touch it.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    m_busy = false;
    refresh();
}

}  // namespace zelmo
