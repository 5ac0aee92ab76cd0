/*
 * Frames a dashboard card: a titled section with a link, a line for failed reloads and a slot
 * below it. Loading, error and real content all pass through showContent, so the slot shows one at
 * a time.
 */
#include "features/dashboard/presentation/dashboard_card.h"

#include "features/dashboard/presentation/dashboard_load_error.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/widget_slot.h"

#include "routing/router.h"

#include <QVBoxLayout>

namespace zelmo {

DashboardCard::DashboardCard(const QString& title, const QString& linkText, const QString& linkPath,
                             routing::Router& router, int loadingHeight, QWidget* parent, const QString& errorText)
    : QWidget(parent), m_slot(new QWidget), m_failureLine(new ReloadFailureLine), m_loadingHeight(loadingHeight),
      m_errorText(errorText) {
    WidgetSlot::layoutOf(m_slot);
    auto* body = new QWidget;
    QVBoxLayout* column = WidgetSlot::layoutOf(body);
    column->setSpacing(8);
    column->addWidget(m_failureLine);
    column->addWidget(m_slot);
    auto* link = new LinkButton(linkText);
    // The router is captured by reference and must outlive the card; the path is copied, as a
    // click comes long after the constructor's arguments are gone.
    connect(link, &QPushButton::clicked, this, [&router, linkPath] { router.go(linkPath); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(body, QMargins(16, 16, 16, 16), title, {link}));
    showLoading();
}

void DashboardCard::showLoading() { showContent(new Skeleton(m_loadingHeight)); }

void DashboardCard::showError(std::function<void()> retry) {
    showContent(new DashboardLoadError(std::move(retry), m_errorText));
}

// Leaves the slot alone, so the content already shown stays in view below the failure line.
void DashboardCard::showReloadFailure(std::exception_ptr failure, std::function<void()> retry) {
    m_failureLine->follow(std::move(failure), std::move(retry));
}

void DashboardCard::showContent(QWidget* content) {
    // m_shown must still name the old content during the swap, and is moved on afterwards.
    WidgetSlot::replace(m_slot, m_shown, content);
    m_shown = content;
}

}  // namespace zelmo
