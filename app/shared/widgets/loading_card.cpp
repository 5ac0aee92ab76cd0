/*
 * Keeps a section card with one column whose single visible entry is swapped. showLoading() and
 * showMessage() build a widget and pass it to showContent(), which retires the previous one.
 */
#include "shared/widgets/loading_card.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

// The clock is kept by reference and used by later showLoading() calls, so it must outlive the
// card.
LoadingCard::LoadingCard(const QString& title, QMargins padding, int placeholderHeight, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_placeholderHeight(placeholderHeight), m_column(new QVBoxLayout) {
    auto* body = new QWidget;
    m_column->setContentsMargins(0, 0, 0, 0);
    body->setLayout(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(body, padding, title));
}

void LoadingCard::showLoading() { showContent(new Skeleton(m_placeholderHeight, std::nullopt, 6, nullptr, &m_clock)); }

void LoadingCard::showMessage(const QString& text, const std::optional<QColor>& color) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::caption());
    label->setWordWrap(true);
    if (color) {
        Typography::setTextColor(label, *color);
    } else {
        Typography::setMuted(label);
    }
    showContent(label);
}

void LoadingCard::showContent(QWidget* content) {
    // The old content may hold the control whose click led here: it goes once control is back.
    if (m_content) {
        // Deletion waits for the event loop, so hiding takes the old content out of the layout's
        // space at once; otherwise both would show until then.
        m_content->hide();
        m_content->deleteLater();
    }
    // Must be a widget other than the one shown, which is already due for deletion.
    m_content = content;
    m_column->addWidget(content);
}

}  // namespace zelmo
