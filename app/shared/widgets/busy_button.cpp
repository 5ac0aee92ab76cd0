/*
 * Swaps a button's label for a spinner while busy without letting the button shrink. The label
 * lives in m_label, since the button's own text is emptied meanwhile.
 */
#include "shared/widgets/busy_button.h"

#include "shared/widgets/spinner.h"

namespace zelmo {
namespace {

constexpr int kSpinnerSize = 18;

}  // namespace

BusyButton::BusyButton(const QString& label, QColor spinnerColor, QWidget* parent, Clock* clock)
    : QPushButton(label, parent),
      m_label(label),
      m_spinner(new Spinner(kSpinnerSize, std::move(spinnerColor), this, clock)) {
    // An explicit hide keeps the spinner from appearing along with the button when that is first
    // shown.
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy) {
    // A repeated call must stop here, or the hint below would be taken from the emptied button.
    if (busy == m_busy) {
        return;
    }
    if (busy) {
        // Taken while the label is still in place; sizeHint() falls back on it until the button is
        // idle again.
        m_idleHint = QPushButton::sizeHint();
    }
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    applyStyle();
    m_spinner->setVisible(busy);
    centreSpinner();
    updateGeometry();
}

void BusyButton::setButtonHeight(int pixels) {
    m_height = pixels;
    applyStyle();
}

// Builds the whole sheet each time, as setStyleSheet replaces the former one; height and busy fill
// would otherwise undo each other. Reads m_busy, so setBusy updates that first.
void BusyButton::applyStyle() {
    QString sheet;
    if (m_height > 0) {
        sheet += QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(m_height);
    }
    if (m_busy) {
        // A busy button keeps its fill; the theme would otherwise grey it out as disabled.
        sheet += QStringLiteral("QPushButton:disabled { background: %1; }").arg(palette().color(QPalette::Highlight).name());
    }
    setStyleSheet(sheet);
}

void BusyButton::setLabel(const QString& label) {
    m_label = label;
    if (!m_busy) {
        setText(label);
    }
}

QSize BusyButton::sizeHint() const {
    return m_busy ? m_idleHint.expandedTo(QPushButton::sizeHint()) : QPushButton::sizeHint();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    centreSpinner();
}

void BusyButton::centreSpinner() {
    // In a button of 120 by 40 an 18-pixel spinner goes to (51, 11).
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

}  // namespace zelmo
