/*
 * Keeps one slot inside a titled section card and swaps what it holds. The loading and error
 * states build their widget and pass it to showContent, the one place that changes the slot, so
 * body() gives the widget shown last. The constructor prepares the slot before the first swap and
 * starts in the loading state.
 */
#include "features/reports/presentation/report_card.h"

#include "core/errors/app_failure.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/widget_slot.h"

#include <QVBoxLayout>

namespace zelmo {

ReportCard::ReportCard(const QString& title, const QList<QWidget*>& actions, int loadingHeight, QWidget* parent)
    : QWidget(parent), m_slot(new QWidget), m_loadingHeight(loadingHeight) {
    WidgetSlot::layoutOf(m_slot);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(m_slot, QMargins(16, 16, 16, 16), title, actions));
    showLoading();
}

void ReportCard::showLoading() { showContent(new Skeleton(m_loadingHeight)); }

void ReportCard::showError(std::exception_ptr error, std::function<void()> retry) {
    showContent(EmptyState::error(AppFailure::from(error).message(), std::move(retry)));
}

void ReportCard::showContent(QWidget* content) {
    // The replacement needs the old widget, so m_shown changes afterwards; on the first call it is
    // still null.
    WidgetSlot::replace(m_slot, m_shown, content);
    m_shown = content;
}

}  // namespace zelmo
