/*
 * Lays cards out in a strip inside a horizontal scroll area and chooses between sharing the width
 * and scrolling. Both a resize of the row and a layout request from the strip lead to arrange,
 * which sets the card widths, then the strip's size, then the row's own fixed height. An empty
 * list builds no strip, and the other methods check for that.
 */
#include "shared/widgets/stat_card_row.h"

#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/stat_card.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelmo {

StatCardRow::StatCardRow(const QList<StatCard*>& cards, QWidget* parent) : QWidget(parent), m_cards(cards) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_cards.isEmpty()) {
        setFixedHeight(0);
        return;
    }
    m_strip = new QWidget;
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    for (StatCard* card : m_cards) {
        row->addWidget(card, 1, Qt::AlignTop);
    }
    m_strip->installEventFilter(this);
    m_scroll = new QuietScrollArea(m_strip, Qt::Horizontal, this);
    // The strip's size is set by arrange; a resizable scroll area would set it too.
    m_scroll->setWidgetResizable(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}

int StatCardRow::neededWidth() const {
    const auto n = int(m_cards.size());
    return n == 0 ? 0 : n * StatCard::kMinWidth + (n - 1) * kGap;
}

QSize StatCardRow::sizeHint() const {
    if (!m_strip) {
        return {0, 0};
    }
    return {neededWidth(), height() > 0 ? height() : m_strip->sizeHint().height()};
}

// A minimum width of 0 lets a parent make the row narrower than its cards need, which is when
// scrolling starts.
QSize StatCardRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void StatCardRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

bool StatCardRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::LayoutRequest && width() > 0) {
        arrange(width());
    }
    return QWidget::eventFilter(watched, event);
}

void StatCardRow::arrange(int width) {
    if (!m_strip) {
        return;
    }
    // Three cards need 3 * 150 + 2 * 12 = 474 pixels, so a row of 473 scrolls and one of 474 does
    // not.
    m_scrolling = width < neededWidth();
    for (StatCard* card : m_cards) {
        if (m_scrolling) {
            card->setFixedWidth(StatCard::kMinWidth);
        } else {
            // Lifts the fixed width left by an earlier scrolling pass, or the cards could not grow
            // again.
            card->setMinimumWidth(0);
            card->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    m_scroll->setHorizontalScrollBarPolicy(m_scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int stripWidth = m_scrolling ? neededWidth() : width;
    // Measured only after the card widths are set, since the height may depend on the width.
    const int stripHeight = m_strip->layout()->hasHeightForWidth()
                                ? m_strip->layout()->heightForWidth(stripWidth)
                                : m_strip->sizeHint().height();
    m_strip->resize(stripWidth, stripHeight);
    // The scroll bar gets height of its own, so it does not cut into the cards.
    const int barHeight = m_scrolling ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(stripHeight + barHeight);
}

}  // namespace zelmo
