/*
 * Shows agents as rows whose ticks and arrows edit the ring order. Two orders are kept:
 * m_memberIds is the ring order given to the outside, and m_shown is the order of the rows on
 * screen. They can differ, because a tick changes only the ids while a move swaps both. User
 * actions go through setTicked or swapMembers, which change the ids first, then call refreshRows
 * to bring the rows into line, and emit membersChanged last. The row widgets are made once, in the
 * constructor, and reused from then on.
 */
#include "features/routing/presentation/widgets/ring_member_list.h"

#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kBadge = 20;

QToolButton* arrowButton(QStringView glyph, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(28, 28);
    return button;
}

PlainLabel* positionBadge() {
    auto* badge = new PlainLabel(QString());
    badge->setAlignment(Qt::AlignCenter);
    // A fixed square whose corner radius is half its side, 20 / 2 = 10, is drawn as a circle.
    badge->setFixedSize(kBadge, kBadge);
    QFont font = Typography::caption();
    font.setBold(true);
    badge->setFont(font);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                             .arg(AppColors::info().name(), AppColors::onColor().name())
                             .arg(kBadge / 2));
    return badge;
}

}  // namespace

// m_column is built on m_rows, so m_rows must stay declared before it in the class.
RingMemberList::RingMemberList(std::vector<AgentChoice> agents, QStringList memberIds, bool sequential, QWidget* parent)
    : QFrame(parent), m_agents(std::move(agents)), m_memberIds(std::move(memberIds)), m_sequential(sequential),
      m_rows(new QWidget), m_column(new QVBoxLayout(m_rows)) {
    setObjectName(QStringLiteral("ringMemberList"));
    setStyleSheet(QStringLiteral("QFrame#ringMemberList { border: 1px solid palette(mid); border-radius: 8px; }"));
    m_column->setContentsMargins(8, 4, 8, 4);
    m_column->setSpacing(0);
    m_scroll = new QuietScrollArea(m_rows, Qt::Vertical);
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side keeps the scroll area from covering the border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_scroll);
    // Members come first, including those not among the agents, so that they can still be
    // unticked. Agents A, B, C with members C, X give the rows C, "Unknown user", A, B.
    for (const QString& id : m_memberIds) {
        const auto agent = std::find_if(m_agents.begin(), m_agents.end(), [&](const AgentChoice& a) { return a.id == id; });
        m_shown.push_back(makeRow(id, agent == m_agents.end() ? nullptr : &*agent));
    }
    for (const AgentChoice& agent : m_agents) {
        if (!m_memberIds.contains(agent.id)) {
            m_shown.push_back(makeRow(agent.id, &agent));
        }
    }
    // Both calls come before the height is measured, because the size hint counts only rows in the
    // layout and leaves out hidden buttons.
    layOut();
    refreshRows();
    // As tall as the rows, up to the cap; beyond it the rows scroll.
    m_scroll->setFixedHeight(std::min(m_column->sizeHint().height(), kMaxHeight));
}

// Changes only what the rows display; the ring order stays as it is and membersChanged is not
// emitted.
void RingMemberList::setSequential(bool sequential) {
    if (m_sequential != sequential) {
        m_sequential = sequential;
        refreshRows();
    }
}

QStringList RingMemberList::rowNames() const {
    QStringList names;
    for (const Row& row : m_shown) {
        names << row.name;
    }
    return names;
}

// The index counts rows as shown, not ring positions; outside the range the result is null.
AppCheckBox* RingMemberList::checkBox(int row) const {
    return row >= 0 && std::size_t(row) < m_shown.size() ? m_shown[std::size_t(row)].tick : nullptr;
}

bool RingMemberList::moveEarlier(const QString& userId) {
    const qsizetype at = m_memberIds.indexOf(userId);
    // Covers both a user who is not a member (-1) and the first member (0).
    if (at <= 0) {
        return false;
    }
    swapMembers(at, at - 1);
    return true;
}

bool RingMemberList::moveLater(const QString& userId) {
    const qsizetype at = m_memberIds.indexOf(userId);
    if (at < 0 || at + 1 >= m_memberIds.size()) {
        return false;
    }
    swapMembers(at, at + 1);
    return true;
}

// Both places must be valid in m_memberIds. Each member has a row, since ids are added only by
// ticking one, so both lookups succeed. The rows need not be neighbours: with rows A, B, C, D and
// ring order A, B, D, moving D earlier gives rows A, D, C, B and order A, D, B.
void RingMemberList::swapMembers(qsizetype first, qsizetype second) {
    const auto place = [this](const QString& id) {
        return std::find_if(m_shown.begin(), m_shown.end(), [&](const Row& row) { return row.userId == id; });
    };
    std::iter_swap(place(m_memberIds[first]), place(m_memberIds[second]));
    m_memberIds.swapItemsAt(first, second);
    layOut();
    refreshRows();
    emit membersChanged(m_memberIds);
}

// A newly ticked user rings last wherever the row stands, and the check keeps an id from being
// listed twice. Unticking closes the gap: without A, the order A, B, C numbers B as 1 and C as 2.
void RingMemberList::setTicked(const QString& userId, bool ticked) {
    if (ticked && !m_memberIds.contains(userId)) {
        m_memberIds.append(userId);
    } else if (!ticked) {
        m_memberIds.removeAll(userId);
    }
    refreshRows();
    emit membersChanged(m_memberIds);
}

void RingMemberList::layOut() {
    // Taking the rows out of the layout and putting them back neither hides nor deletes them.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // takeAt hands the layout item to the caller; the widget itself belongs to m_rows.
        delete item;
    }
    for (const Row& row : m_shown) {
        m_column->addWidget(row.widget);
    }
}

void RingMemberList::refreshRows() {
    for (Row& row : m_shown) {
        // indexOf gives -1 for a user who is not a member, so 0 stands for "not a member" and
        // members count from 1.
        const qsizetype position = m_memberIds.indexOf(row.userId) + 1;
        const bool ordered = position > 0 && m_sequential;
        // Without the blocker setChecked would emit toggled, which calls setTicked and so comes
        // back here and reports a change nobody made.
        const QSignalBlocker quiet(row.tick);
        row.tick->setChecked(position > 0);
        row.badge->setText(ordered ? QString::number(position) : QString());
        row.badge->setVisible(ordered);
        row.earlier->setVisible(ordered);
        row.later->setVisible(ordered);
        // With three members, position 1 can only move later, position 3 only earlier, and
        // position 2 both ways.
        row.earlier->setEnabled(position > 1);
        row.later->setEnabled(position > 0 && position < m_memberIds.size());
    }
}

RingMemberList::Row RingMemberList::makeRow(const QString& userId, const AgentChoice* agent) {
    Row shown;
    shown.userId = userId;
    shown.name = agent ? agent->name : QStringLiteral("Unknown user");
    shown.widget = new QWidget(m_rows);
    auto* layout = new QHBoxLayout(shown.widget);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    shown.tick = new AppCheckBox(QString());
    // The box has no text of its own, so assistive tools need the name set here.
    shown.tick->setAccessibleName(shown.name);
    layout->addWidget(shown.tick, 0, Qt::AlignVCenter);
    shown.badge = positionBadge();
    layout->addWidget(shown.badge);
    auto* name = new ElidedLabel(shown.name);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(name);
    if (agent && agent->extension) {
        auto* extension = new PlainLabel(QStringLiteral("ext ") + *agent->extension);
        extension->setFont(Typography::caption());
        Typography::setMuted(extension);
        layout->addWidget(extension);
    }
    layout->addStretch(1);
    shown.earlier = arrowButton(u"arrow_upward", QStringLiteral("Ring earlier"));
    shown.later = arrowButton(u"arrow_downward", QStringLiteral("Ring later"));
    // The handlers capture the user id and not a row index, so they stay right after rows have
    // been swapped.
    connect(shown.earlier, &QToolButton::clicked, this, [this, userId] { moveEarlier(userId); });
    connect(shown.later, &QToolButton::clicked, this, [this, userId] { moveLater(userId); });
    layout->addWidget(shown.earlier, 0, Qt::AlignVCenter);
    layout->addWidget(shown.later, 0, Qt::AlignVCenter);
    connect(shown.tick, &QCheckBox::toggled, this, [this, userId](bool ticked) { setTicked(userId, ticked); });
    return shown;
}

}  // namespace zelmo
