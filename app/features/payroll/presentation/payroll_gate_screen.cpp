/*
 * Decides which passcode card to show from one yes-or-no answer. The constructor centres a slot of
 * limited width in a scroll area and listens to the provider of that answer. show() then fills the
 * slot with the matching card, an error panel with retry, or a spinner, and remembers the answer
 * so that the same one arriving again does not rebuild the card.
 */
#include "features/payroll/presentation/payroll_gate_screen.h"

#include "core/errors/app_failure.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "features/payroll/presentation/widgets/create_passcode_card.h"
#include "features/payroll/presentation/widgets/enter_passcode_card.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_slot.h"

#include "state/async_value.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kCardWidth = 420;

}  // namespace

PayrollGateScreen::PayrollGateScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_contentSlot(new QWidget) {
    WidgetSlot::layoutOf(m_contentSlot);
    // Caps the slot at the card's width, so that the error panel grows no wider than a card.
    m_contentSlot->setMaximumWidth(kCardWidth);
    auto* page = new QWidget;
    auto* centred = new QVBoxLayout(page);
    centred->setContentsMargins(24, 24, 24, 24);
    // Stretches rather than an alignment centre the card: an aligned item loses its height for its
    // width, and the card's wrapped notes would be cut.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_contentSlot, 0);
    row->addStretch(1);
    centred->addStretch(1);
    centred->addLayout(row);
    centred->addStretch(1);
    auto* scroll = new QuietScrollArea(page, Qt::Vertical, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Comes after the layout is built, since show() needs the slot prepared above.
    m_hasPasscode = container.listen(payrollPasscodeExistsProvider, [this](const state::AsyncValue<bool>& has) { show(has); }, true);
}

void PayrollGateScreen::show(const state::AsyncValue<bool>& hasPasscode) {
    // A reload that gives the same answer keeps the card, and what is typed in it.
    if (hasPasscode.hasValue() && hasPasscode.valueOrNull() == m_shownAnswer) {
        return;
    }
    // Without a value this forgets the answer. After an error, the next answer therefore builds a
    // card again even if it equals the one before the error.
    m_shownAnswer = hasPasscode.valueOrNull();
    Clock* clock = m_container.read(uiClockProvider);
    QWidget* content = hasPasscode.when(
        [this](bool has) -> QWidget* {
            // The casts give both branches the same type; the conditional operator cannot combine
            // two unrelated pointer types by itself.
            QWidget* card = has ? static_cast<QWidget*>(new EnterPasscodeCard(m_container, m_router))
                                : static_cast<QWidget*>(new CreatePasscodeCard(m_container, m_router));
            auto* section = new SectionCard(card, QMargins(24, 24, 24, 24));
            section->setFixedWidth(kCardWidth);
            return section;
        },
        [this](std::exception_ptr error) -> QWidget* {
            // Retry invalidates the provider, and its next state arrives through the listener.
            return EmptyState::error(AppFailure::from(error).message(), [this] { m_container.invalidate(payrollPasscodeExistsProvider); });
        },
        [clock]() -> QWidget* { return new Spinner(28, AppColors::brand(), nullptr, clock); });
    // m_content still names the old widget during the swap and takes the new one afterwards.
    WidgetSlot::replace(m_contentSlot, m_content, content);
    m_content = content;
}

}  // namespace zelmo
