/*
 * Switches a stack between placeholder, empty state, rows and failure, with m_shown deciding
 * whether a new load may bring the placeholder back.
 */
#include "features/sms/presentation/list_states.h"

#include "core/errors/app_failure.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/spinner.h"

#include <QVBoxLayout>

namespace zelmo {

ListStates::ListStates(QWidget* loading, QWidget* empty, QWidget* content, std::function<void()> onRetry,
                       QWidget* parent)
    : QStackedWidget(parent), m_loading(loading), m_empty(empty), m_content(content), m_onRetry(std::move(onRetry)) {
    // The stack takes ownership of the pages, and the first one added is the one it starts on.
    addWidget(m_loading);
    addWidget(m_empty);
    addWidget(m_content);
}

QWidget* ListStates::centredSpinner(Clock* clock) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(new Spinner(28, AppColors::brand(), nullptr, clock), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

EmptyState* ListStates::error() const { return m_error; }

void ListStates::showLoading() {
    // After a failure m_shown is false again, so a retry does show the placeholder.
    if (!m_shown) {
        setCurrentWidget(m_loading);
    }
}

void ListStates::showRows(bool empty) {
    m_shown = true;
    setCurrentWidget(empty ? m_empty : m_content);
}

void ListStates::showError(std::exception_ptr error) {
    if (m_error) {
        removeWidget(m_error);
        // Deleted later, since the old page's own button press may still be running.
        m_error->deleteLater();
    }
    m_error = EmptyState::error(AppFailure::from(std::move(error)).message(), m_onRetry);
    addWidget(m_error);
    setCurrentWidget(m_error);
    m_shown = false;
}

}  // namespace zelmo
