/*
 * Builds a message and a Retry link in one row and starts hidden. The owner drives it through
 * follow(), which stores the retry action, rewrites the message and sets visibility together. A
 * click emits retryClicked first, then runs the stored action if one was given.
 */
#include "shared/widgets/reload_failure_line.h"

#include "core/errors/app_failure.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmo {

ReloadFailureLine::ReloadFailureLine(QWidget* parent) : QWidget(parent), m_text(new QLabel) {
    m_text->setFont(Typography::caption());
    m_text->setTextFormat(Qt::PlainText);
    Typography::setTextColor(m_text, AppColors::danger());
    auto* retry = new LinkButton(QStringLiteral("Retry"));
    retry->setFont(Typography::caption());
    connect(retry, &QPushButton::clicked, this, [this] {
        emit retryClicked();
        if (m_retry) {
            m_retry();
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(4);
    layout->addWidget(m_text, 1);
    layout->addWidget(retry);
    hide();
}

// The retry action is replaced even when `failure` is null, but the label then keeps its old
// wording, which is why text() checks visibility.
void ReloadFailureLine::follow(std::exception_ptr failure, std::function<void()> retry) {
    m_retry = std::move(retry);
    if (failure) {
        m_text->setText(QStringLiteral("Could not refresh: ") + AppFailure::from(failure).message() +
                        QStringLiteral(" Showing what was loaded before."));
    }
    setVisible(failure != nullptr);
}

// isHidden() is true only after an explicit hide, so a line in a window not yet shown still
// reports its text.
QString ReloadFailureLine::text() const { return isHidden() ? QString() : m_text->text(); }

}  // namespace zelmo
