/*
 * Builds the title block and the optional row of actions once, then leaves their placing to
 * applyWidth, which the WindowWidthWatcher calls with a window width. The constructor puts neither
 * block into the grid, so the header has no arrangement until that callback has run. The same
 * widgets move between cells when the width changes, and nothing is rebuilt.
 */
#include "shared/widgets/page_header.h"

#include "core/theme/style_role.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/window_width_watcher.h"
#include "shared/widgets/wrap_layout.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

// The button has no parent yet, so the caller owns it until a layout or a parent takes it.
QPushButton* PageHeader::actionButton(const QIcon& icon, const QString& text, bool outlined) {
    auto* button = new QPushButton(icon, text);
    if (outlined) {
        StyleRoles::apply(button, StyleRole::Outlined);
    }
    return button;
}

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_titleBlock(new QWidget(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);

    auto* titleLayout = new QVBoxLayout(m_titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    auto* titleLabel = new PlainLabel(title, m_titleBlock);
    titleLabel->setFont(Typography::headline());
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = new PlainLabel(subtitle, m_titleBlock);
    Typography::setMuted(subtitleLabel);
    subtitleLabel->setWordWrap(true);
    titleLayout->addWidget(titleLabel);
    titleLayout->addWidget(subtitleLabel);

    // With no actions m_actions stays null, which applyWidth checks before it touches the second
    // block.
    if (!actions.isEmpty()) {
        m_actions = new QWidget(this);
        auto* run = new WrapLayout(8, m_actions);
        for (QWidget* action : actions) {
            run->addWidget(action);
        }
    }
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

void PageHeader::applyWidth(int windowWidth) {
    // Taken out before it is placed again, so the block never holds two cells; on the first call
    // there is nothing to remove, which removeWidget accepts.
    m_grid->removeWidget(m_titleBlock);
    m_grid->addWidget(m_titleBlock, 0, 0, Qt::AlignTop);
    // The title takes the spare width and the actions beside it keep to their own.
    m_grid->setColumnStretch(0, 1);
    if (!m_actions) {
        return;
    }
    m_grid->removeWidget(m_actions);
    if (Breakpoints::isWide(windowWidth)) {
        m_grid->addWidget(m_actions, 0, 1, Qt::AlignTop | Qt::AlignRight);
    } else {
        // Spans both columns, so the actions can use the full width before they wrap.
        m_grid->addWidget(m_actions, 1, 0, 1, 2, Qt::AlignTop | Qt::AlignLeft);
    }
}

}  // namespace zelmo
