/*
 * Builds a clickable pill from a snapshot of the softphone state. Colour, icon and tooltip are
 * fixed in the constructor, so a changed state needs a new instance; only the talk time moves on,
 * each time the owner calls tick(). The clock is held by reference and must outlive the pill.
 */
#include "features/softphone/presentation/widgets/collapsed_dock.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace zelmo::detail {

CollapsedDock::CollapsedDock(const SoftphoneState& state, const Clock& clock, std::function<void()> onExpand,
                             QWidget* parent)
    : RaisedPanel(-1, parent), m_clock(clock), m_onExpand(std::move(onExpand)) {
    setObjectName(QStringLiteral("collapsedDock"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Expand"));
    setToolTip(state.status().label());
    if (state.hasCall()) {
        m_call = state.call();
    }
    QColor color;
    if (m_call) {
        const auto callState = m_call->state();
        // Held calls count as connected and share the active colour; a call in another state, such
        // as one not yet answered, gets the info colour.
        color = callState == ringlane::CallState::active || callState == ringlane::CallState::held ? AppColors::success()
                                                                                                  : AppColors::info();
    } else {
        color = state.status() == SoftphoneStatus::registered ? AppColors::success() : AppColors::inactive();
    }
    setFill(color);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, m_call ? 16 : 14, 8);
    row->setSpacing(8);
    row->addWidget(new IconView(MaterialIcons::icon(m_call ? u"phone_in_talk" : u"headset_mic"),
                                AppColors::onColor(), 22, this));
    if (m_call) {
        m_time = new PlainLabel(QString(), this);
        QFont font = Typography::strong();
        m_time->setFont(font);
        Typography::setTextColorOnFill(m_time, AppColors::onColor());
        row->addWidget(m_time);
        // Fills in the time at once, so the pill isn't blank until the owner's next tick.
        tick();
    }
}

void CollapsedDock::tick() {
    // m_time is created only when m_call is set, so this one test also covers the dereference
    // below.
    if (m_time) {
        m_time->setText(Fmt::callDuration(m_call->elapsed(m_clock)));
    }
}

QString CollapsedDock::timeText() const { return m_time ? m_time->text() : QString(); }

void CollapsedDock::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the pill cancels the click, as on an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onExpand();
    }
}

}  // namespace zelmo::detail
