/*
 * Builds the dialling form once in the constructor and afterwards adjusts it from present(). User
 * input leaves through the Actions callbacks, which are called without a check and so must all be
 * set; this code writes no digits into the number field itself. State comes back as a View, from
 * which present() fills the caller-ID picker, sets the call button and chooses the note. The
 * button's enabled flag is also what decides whether Return dials.
 */
#include "features/softphone/presentation/widgets/calling_dialer_panel.h"

#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QToolButton* fieldButton(QStringView glyph, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    // Clicking the button leaves keyboard focus where it was, so typing in the number field can go
    // on.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { min-width: 26px; min-height: 26px; padding: 4px; }"));
    return button;
}

}  // namespace

CallingDialerPanel::CallingDialerPanel(QLineEdit* number, Actions actions, Clock& clock, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Reparenting puts the field under this panel's ownership: Qt deletes it with the panel unless
    // it has been moved to another parent first.
    number->setParent(this);
    number->setAlignment(Qt::AlignCenter);
    number->setPlaceholderText(QStringLiteral("Enter a number"));
    number->setAccessibleName(QStringLiteral("Number"));
    number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QFont large = Typography::title();
    large.setPixelSize(20);
    number->setFont(large);
    number->setMinimumHeight(48);
    m_paste = fieldButton(u"content_paste", QStringLiteral("Paste"), this);
    m_backspace = fieldButton(u"backspace", QStringLiteral("Backspace"), this);
    connect(m_paste, &QToolButton::clicked, this, [this] { m_actions.onPaste(); });
    connect(m_backspace, &QToolButton::clicked, this, [this] { m_actions.onBackspace(); });
    connect(number, &QLineEdit::returnPressed, this, [this] {
        // Return still fires in the field while the button is disabled, so the flag set by
        // present() is checked here to hold both ways of dialling to one rule.
        if (m_call->isEnabled()) {
            m_actions.onDial();
        }
    });
    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(0);
    numberRow->addWidget(number, 1);
    numberRow->addWidget(m_paste);
    numberRow->addWidget(m_backspace);
    column->addLayout(numberRow);

    m_callerId = new AppDropdown(QStringLiteral("Caller ID"), this);
    connect(m_callerId, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // An item without a value, such as "Default", arrives as an invalid QVariant and is passed
        // on as no caller ID.
        m_actions.onCallerId(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    column->addWidget(m_callerId);

    m_keypad = new CallingKeypad({}, [this](const QString& key) { m_actions.onKey(key); }, this);
    column->addWidget(m_keypad, 1);

    m_call = new QPushButton(this);
    m_call->setMinimumHeight(44);
    m_call->setAccessibleName(QStringLiteral("Call"));
    auto* face = new QHBoxLayout(m_call);
    face->setContentsMargins(12, 0, 12, 0);
    face->setSpacing(8);
    m_spinner = new Spinner(16, AppColors::onColor(), m_call, &clock);
    auto* icon = m_callIcon = new QLabel(m_call);
    icon->setPixmap(MaterialIcons::icon(u"phone", AppColors::onColor()).pixmap(18, 18));
    m_callLabel = new PlainLabel(QStringLiteral("Call"), m_call);
    m_callLabel->setFont(Typography::strong());
    Typography::setTextColorOnFill(m_callLabel, AppColors::onColor());
    // The label and icon lie over the button; letting mouse events through makes a click on them a
    // click on the button.
    m_callLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addStretch(1);
    face->addWidget(m_spinner);
    face->addWidget(icon);
    face->addWidget(m_callLabel);
    face->addStretch(1);
    connect(m_call, &QPushButton::clicked, this, [this] { m_actions.onDial(); });
    column->addWidget(m_call);
    m_spinner->setVisible(false);

    m_note = new PlainLabel(QString(), this);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    Typography::setMuted(m_note);
    column->addWidget(m_note);
}

void CallingDialerPanel::present(const View& view) {
    // The list is rebuilt only when the options differ from those last shown. Signals are blocked
    // so that clearing and filling it doesn't reach onCallerId as if the user had chosen.
    if (view.options != m_shownOptions) {
        m_shownOptions = view.options;
        QSignalBlocker quiet(m_callerId);
        m_callerId->clear();
        m_callerId->addItem(QStringLiteral("Default"));
        for (const CallerIdOption& option : view.options) {
            const bool labelled = option.label && !option.label->isEmpty();
            // The text is the formatted number with any label in brackets, while the item's value
            // is the number as given; that raw form is what onCallerId receives and what
            // view.callerId is matched against.
            m_callerId->addItem(Phone::format(option.number) + (labelled ? QStringLiteral("  (%1)").arg(*option.label) : QString()),
                                option.number);
        }
    }
    m_callerId->setVisible(!view.options.isEmpty());
    {
        QSignalBlocker quiet(m_callerId);
        m_callerId->setCurrentValue(view.callerId ? QVariant(*view.callerId) : QVariant());
    }

    // Dialling in progress is left out of canDial: with registration, no call and a dial under
    // way, the button is disabled but the note stays hidden.
    const bool canDial = view.registered && !view.hasCall;
    m_call->setEnabled(canDial && !view.dialing);
    m_callLabel->setText(view.dialing ? QStringLiteral("Connecting") : QStringLiteral("Call"));
    m_call->setAccessibleName(m_callLabel->text());
    m_spinner->setVisible(view.dialing);
    m_callIcon->setVisible(!view.dialing);  // the spinner takes the icon's place
    m_note->setVisible(!canDial);
    // Missing registration takes precedence when there is also a call.
    m_note->setText(view.registered ? QStringLiteral("Finish the current call before starting another.")
                                    : QStringLiteral("The softphone must be registered before you can dial."));
}

}  // namespace zelmo
