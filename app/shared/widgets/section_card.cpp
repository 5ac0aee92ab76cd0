#include "shared/widgets/section_card.h"

#include "core/theme/spacing.h"
#include "core/theme/style_role.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr qreal kTitleShare = 0.35;

QWidget* actionStrip(const QList<QWidget*>& actions, QWidget* parent) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::small);
    row->addStretch(1);
    for (QWidget* action : actions) {
        row->addWidget(action);
    }
    // Actions that do not fit scroll sideways instead of squeezing the title.
    auto* scroll = new QuietScrollArea(strip, Qt::Horizontal, parent);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(strip->sizeHint().height());
    return scroll;
}

}  // namespace

SectionCard::SectionCard(QWidget* child, QMargins padding, const std::optional<QString>& title,
                         const QList<QWidget*>& actions, bool expand, QWidget* parent)
    : QFrame(parent), m_body(new QWidget(this)) {
    StyleRoles::apply(this, StyleRole::Card);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_hasActions = !actions.isEmpty();
    if (title || m_hasActions) {
        m_header = new QWidget(this);
        m_header->setMinimumHeight(52);
        m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(Spacing::large, Spacing::small, Spacing::medium, Spacing::small);
        row->setSpacing(Spacing::medium);
        if (title) {
            m_title = new ElidedLabel(*title, 1, m_header);
            m_title->setFont(Typography::title());
            // The title ignores its own width (it elides), so alone it takes the row; beside actions
            // resizeEvent gives it its share.
            row->addWidget(m_title, m_hasActions ? 0 : 1, Qt::AlignVCenter);
        }
        if (m_hasActions) {
            row->addWidget(actionStrip(actions, m_header), 1);
        }
        column->addWidget(m_header);
        auto* divider = new QFrame(this);
        StyleRoles::apply(divider, StyleRole::Divider);
        column->addWidget(divider);
    }

    m_body->installEventFilter(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(padding);
    bodyLayout->addWidget(child);
    column->addWidget(m_body, expand ? 1 : 0);
    setSizePolicy(QSizePolicy::Preferred, expand ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void SectionCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (m_title && m_hasActions) {
        // The title keeps at most 35% of the header; the rest belongs to the actions.
        m_title->setMaximumWidth(int(event->size().width() * kTitleShare));
        m_title->setMinimumWidth(qMin(m_title->sizeHint().width(), m_title->maximumWidth()));
    }
}

bool SectionCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize) {
        clipBody();
    }
    return QFrame::eventFilter(watched, event);
}

void SectionCard::clipBody() {
    // Content with a background of its own (a table, an image) must not paint over the rounded
    // corners: the body is masked to the inner radius of the frame for the corners it touches.
    const QRectF body(QPointF(0, 0), m_body->size());
    const qreal r = kRadius - 1;
    QPainterPath rounded;
    rounded.addRoundedRect(body, r, r);
    QRegion mask(rounded.toFillPolygon().toPolygon(), Qt::WindingFill);
    if (m_header) {
        // Under a header only the bottom corners are rounded.
        mask += QRect(0, 0, m_body->width(), m_body->height() / 2);
    }
    m_body->setMask(mask);
}

}  // namespace zelmo
