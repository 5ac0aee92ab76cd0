#include "shared/widgets/page_body.h"

#include "shared/widgets/breakpoints.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/window_width_watcher.h"

#include <QHBoxLayout>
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

}  // namespace

PageBody::PageBody(const QList<QWidget*>& children, bool scrollable, QWidget* parent)
    : QWidget(parent), m_column(new QWidget), m_columnLayout(new QVBoxLayout(m_column)) {
    m_column->setMaximumWidth(kMaxWidth);
    m_columnLayout->setSpacing(kSpacing);
    for (QWidget* child : children) {
        m_columnLayout->addWidget(child);
    }

    // The column sits between two stretches, which centre it once it reaches its maximum width.
    QWidget* centred = scrollable ? new ScrollingColumn : new QWidget;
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
        outer->addWidget(new QuietScrollArea(centred, Qt::Vertical, this));
    } else {
        centred->setParent(this);
        outer->addWidget(centred);
    }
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
