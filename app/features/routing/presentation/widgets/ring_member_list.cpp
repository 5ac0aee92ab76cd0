#include "features/routing/presentation/widgets/ring_member_list.h"

#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kBadge = 20;

QToolButton* arrowButton(QStringView glyph, const QString& tip, bool enabled) {
    auto* button = new QToolButton;
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setEnabled(enabled);
    button->setFixedSize(28, 28);
    return button;
}

PlainLabel* positionBadge(int position) {
    auto* badge = new PlainLabel(QString::number(position));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(kBadge, kBadge);
    QFont font = Typography::caption();
    font.setBold(true);
    badge->setFont(font);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px;")
                             .arg(AppColors::info().name())
                             .arg(kBadge / 2));
    return badge;
}

}  // namespace

RingMemberList::RingMemberList(std::vector<AgentChoice> agents, QStringList memberIds, bool sequential, QWidget* parent)
    : QFrame(parent), m_agents(std::move(agents)), m_memberIds(std::move(memberIds)), m_sequential(sequential),
      m_rows(new QWidget), m_column(new QVBoxLayout(m_rows)) {
    setObjectName(QStringLiteral("ringMemberList"));
    setStyleSheet(QStringLiteral("QFrame#ringMemberList { border: 1px solid palette(mid); border-radius: 8px; }"));
    m_column->setContentsMargins(8, 4, 8, 4);
    m_column->setSpacing(0);
    m_scroll = new QuietScrollArea(m_rows, Qt::Vertical);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_scroll);
    rebuild();
}

void RingMemberList::setSequential(bool sequential) {
    if (m_sequential != sequential) {
        m_sequential = sequential;
        rebuild();
    }
}

QStringList RingMemberList::rowNames() const {
    QStringList names;
    for (const QString& id : m_memberIds) {
        const auto agent = std::find_if(m_agents.begin(), m_agents.end(), [&](const AgentChoice& a) { return a.id == id; });
        names << (agent == m_agents.end() ? QStringLiteral("Unknown user") : agent->name);
    }
    for (const AgentChoice& agent : m_agents) {
        if (!m_memberIds.contains(agent.id)) {
            names << agent.name;
        }
    }
    return names;
}

AppCheckBox* RingMemberList::checkBox(int row) const {
    return row >= 0 && std::size_t(row) < m_boxes.size() ? m_boxes[std::size_t(row)] : nullptr;
}

bool RingMemberList::moveEarlier(const QString& userId) {
    const qsizetype at = m_memberIds.indexOf(userId);
    if (at <= 0) {
        return false;
    }
    m_memberIds.move(at, at - 1);
    rebuild();
    emit membersChanged(m_memberIds);
    return true;
}

bool RingMemberList::moveLater(const QString& userId) {
    const qsizetype at = m_memberIds.indexOf(userId);
    if (at < 0 || at + 1 >= m_memberIds.size()) {
        return false;
    }
    m_memberIds.move(at, at + 1);
    rebuild();
    emit membersChanged(m_memberIds);
    return true;
}

void RingMemberList::setTicked(const QString& userId, bool ticked) {
    if (ticked && !m_memberIds.contains(userId)) {
        m_memberIds.append(userId);
    } else if (!ticked) {
        m_memberIds.removeAll(userId);
    }
    rebuild();
    emit membersChanged(m_memberIds);
}

void RingMemberList::rebuild() {
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The row may hold the button being pressed.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_boxes.clear();
    int position = 0;
    for (const QString& id : m_memberIds) {
        const auto agent = std::find_if(m_agents.begin(), m_agents.end(), [&](const AgentChoice& a) { return a.id == id; });
        m_column->addWidget(row(id, agent == m_agents.end() ? nullptr : &*agent, ++position));
    }
    for (const AgentChoice& agent : m_agents) {
        if (!m_memberIds.contains(agent.id)) {
            m_column->addWidget(row(agent.id, &agent, 0));
        }
    }
    // As tall as the rows, up to the cap; beyond it the rows scroll.
    m_scroll->setFixedHeight(std::min(m_column->sizeHint().height(), kMaxHeight));
}

QWidget* RingMemberList::row(const QString& userId, const AgentChoice* agent, int position) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    auto* tick = new AppCheckBox(QString());
    tick->setChecked(position > 0);
    tick->setAccessibleName(agent ? agent->name : QStringLiteral("Unknown user"));
    m_boxes.push_back(tick);
    layout->addWidget(tick, 0, Qt::AlignVCenter);
    const bool ordered = position > 0 && m_sequential;
    if (ordered) {
        layout->addWidget(positionBadge(position));
    }
    layout->addWidget(new PlainLabel(agent ? agent->name : QStringLiteral("Unknown user")));
    if (agent && agent->extension) {
        auto* extension = new PlainLabel(QStringLiteral("ext ") + *agent->extension);
        extension->setFont(Typography::caption());
        Typography::setMuted(extension);
        layout->addWidget(extension);
    }
    layout->addStretch(1);
    if (ordered) {
        auto* earlier = arrowButton(u"arrow_upward", QStringLiteral("Ring earlier"), position > 1);
        auto* later = arrowButton(u"arrow_downward", QStringLiteral("Ring later"), position < m_memberIds.size());
        connect(earlier, &QToolButton::clicked, this, [this, userId] { moveEarlier(userId); });
        connect(later, &QToolButton::clicked, this, [this, userId] { moveLater(userId); });
        layout->addWidget(earlier, 0, Qt::AlignVCenter);
        layout->addWidget(later, 0, Qt::AlignVCenter);
    }
    connect(tick, &QCheckBox::toggled, this, [this, userId](bool ticked) { setTicked(userId, ticked); });
    return row;
}

}  // namespace zelmo
