#include "shared/widgets/page_body.h"

#include "shared/widgets/breakpoints.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/window_width_watcher.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Inside the scroll area the parts keep the height they ask for and the page scrolls; without this
// the scroll area would first squeeze them towards their minimum heights.
class ScrollingColumn final : public QWidget {
public:
    QSize minimumSizeHint() const override {
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalSizeHint().height();
        return {layout()->totalMinimumSize().width(), height};
    }
};

// The page fills the window's height: a part that stretches (a table) takes the room the others leave.
// When that room would fall below kShortestStretch the page scrolls as a whole instead, so the header,
// figures and filters scroll away and the table keeps enough rows to work in; no part is squeezed.
class FillingColumn final : public QWidget {
public:
    static constexpr int kShortestStretch = 260;

    explicit FillingColumn(QBoxLayout* parts) : m_parts(parts) {}

    QSize minimumSizeHint() const override {
        const QMargins margins = m_parts->contentsMargins();
        int height = margins.top() + margins.bottom();
        int shown = 0;
        for (int i = 0; i < m_parts->count(); ++i) {
            QLayoutItem* item = m_parts->itemAt(i);
            if (item->isEmpty()) {
                continue;
            }
            ++shown;
            if (m_parts->stretch(i) > 0) {
                height += std::max(item->minimumSize().height(), kShortestStretch);
            } else {
                const int width = m_parts->geometry().width() - margins.left() - margins.right();
                height += std::max(item->minimumSize().height(), item->hasHeightForWidth() && width > 0
                                                                      ? item->heightForWidth(width)
                                                                      : item->sizeHint().height());
            }
        }
        height += std::max(0, shown - 1) * m_parts->spacing();
        if (!layout()) {
            return {0, height};
        }
        // Never less than the parts' own minimums, which they would otherwise be squeezed below.
        const QSize least = layout()->totalMinimumSize();
        return {least.width(), std::max(height, least.height())};
    }

private:
    QBoxLayout* m_parts;
};

}  // namespace

PageBody::PageBody(const QList<QWidget*>& children, bool scrollable, QWidget* parent)
    : QWidget(parent), m_column(new QWidget), m_columnLayout(new QVBoxLayout(m_column)) {
    m_column->setMaximumWidth(kMaxWidth);
    m_columnLayout->setSpacing(kSpacing);
    for (QWidget* child : children) {
        m_columnLayout->addWidget(child);
    }

    // The column sits between two stretches, which centre it once it reaches its maximum width.
    QWidget* centred = scrollable ? static_cast<QWidget*>(new ScrollingColumn) : new FillingColumn(m_columnLayout);
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (scrollable) {
        m_columnLayout->addStretch(1);
    }
    outer->addWidget(new QuietScrollArea(centred, Qt::Vertical, this));
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

void PageBody::applyWidth(int windowWidth) {
    if (Breakpoints::isWide(windowWidth)) {
        m_columnLayout->setContentsMargins(28, 24, 28, 36);
    } else {
        m_columnLayout->setContentsMargins(16, 16, 16, 24);
    }
}

}  // namespace zelmo
