/*
 * Shows or hides a cover over the wrapped page as the text in authBusyProvider comes and goes.
 */
#include "shared/widgets/auth_busy_overlay.h"

#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/shell/auth_busy_notifier.h"
#include "shared/widgets/shell/busy_cover.h"

#include <QVBoxLayout>

namespace zelmo {

AuthBusyOverlay::AuthBusyOverlay(state::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Created after the layout has adopted the page, so it is stacked above it. It is not in the
    // layout, which is why its geometry is set by hand here and in resizeEvent.
    m_cover = new BusyCover(*container.read(uiClockProvider), this);
    m_busy = container.listen(
        authBusyProvider,
        [this](const std::optional<QString>& text) {
            if (text) {
                m_cover->setGeometry(rect());
                m_cover->showText(*text);
            } else {
                m_cover->hide();
            }
        },
        true);
}

// isHidden() tells whether the cover itself is hidden; isVisible() would also be false while the
// window is not shown.
bool AuthBusyOverlay::isCovering() const { return !m_cover->isHidden(); }

QString AuthBusyOverlay::busyText() const { return isCovering() ? m_cover->text() : QString(); }

void AuthBusyOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

}  // namespace zelmo
