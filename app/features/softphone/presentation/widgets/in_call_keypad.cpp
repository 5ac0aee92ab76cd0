/*
 * Shows a popup whose keys all go through press, which passes the key to sendDigit and then adds
 * it to the display. One label serves first as a hint and then as the row of digits; the digits
 * live only as long as this popup.
 */
#include "features/softphone/presentation/widgets/in_call_keypad.h"

#include "core/theme/style_role.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo::detail {

// A popup window closes by itself on a click outside it. sendDigit is called unchecked on each
// key, so it must not be empty.
InCallKeypad::InCallKeypad(std::function<void(QString)> sendDigit, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_sendDigit(std::move(sendDigit)) {
    setObjectName(QStringLiteral("inCallKeypad"));
    setWindowTitle(QStringLiteral("Keypad"));
    // Closing deletes the dialog, so a pointer kept by the opener is no longer valid after that;
    // each opening needs a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    StyleRoles::apply(card, StyleRole::Card);
    outer->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(10);
    auto* title = new PlainLabel(QStringLiteral("Keypad"), card);
    title->setFont(Typography::title());
    column->addWidget(title);

    m_display = new PlainLabel(QStringLiteral("Tones are sent as you press"), card);
    m_display->setAlignment(Qt::AlignCenter);
    m_display->setMinimumHeight(30);
    m_display->setFont(Typography::caption());
    Typography::setTextColor(m_display, AppColors::muted());
    column->addWidget(m_display);

    column->addWidget(new CallingKeypad({.letters = true, .compact = true, .keyHeight = 48},
                                        [this](const QString& key) { press(key); }, card));

    auto* close = new QPushButton(QStringLiteral("Close"), card);
    StyleRoles::apply(close, StyleRole::Outlined);
    // Push buttons in a dialog are auto-default, so Enter would otherwise press Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

void InCallKeypad::press(const QString& key) {
    m_sendDigit(key);
    // Only the first key switches the label from the small muted hint to the digit style, so this
    // must run before the key is added. Pressing 1, 2 and # then shows "1", "12" and "12#".
    if (m_digits.isEmpty()) {
        QFont font = Typography::title();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        m_display->setFont(font);
        Typography::setTextColor(m_display, palette().color(QPalette::WindowText));
    }
    m_digits += key;
    m_display->setText(m_digits);
}

}  // namespace zelmo::detail
