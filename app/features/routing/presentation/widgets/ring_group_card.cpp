/*
 * Builds the whole card in its constructor from a group that it reads but does not keep, so a
 * changed group needs a new card. Everything the user does ends in one of two signals: the edit
 * button and a left click on the card both emit editRequested, and the delete button emits
 * deleteRequested. The card acts on neither itself and leaves that to whoever connects to it.
 */
#include "features/routing/presentation/widgets/ring_group_card.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QToolButton* iconButton(QStringView glyph, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// Keeps the order of group.members, and a member without a full name still takes a place: "Ann",
// no name and "Bo" give "Ann, Unknown, Bo".
QString RingGroupCard::membersText(const RingGroup& group) {
    if (group.isEmpty()) {
        return QStringLiteral("No members -- calls sent here will not ring anyone");
    }
    QStringList names;
    for (const RingGroupMember& member : group.members) {
        names << member.fullName.value_or(QStringLiteral("Unknown"));
    }
    return names.join(QStringLiteral(", "));
}

RingGroupCard::RingGroupCard(const RingGroup& group, QWidget* parent)
    : QFrame(parent), m_edit(iconButton(u"edit", QStringLiteral("Edit"))),
      m_delete(iconButton(u"delete", QStringLiteral("Delete"))) {
    StyleRoles::apply(this, StyleRole::Card);
    setObjectName(QStringLiteral("ringGroupCard"));
    // The selector names the object because QLabel is a QFrame too: a plain QFrame rule would also
    // put the border around labels inside the card. It must match the object name set above.
    setStyleSheet(QStringLiteral("QFrame#ringGroupCard { border: 1px solid palette(mid); border-radius: 8px; background: palette(base); }"));
    setCursor(Qt::PointingHandCursor);

    // One line, cut to the card (whole in the tool tip), so the pills and buttons keep their place.
    auto* name = new ElidedLabel(group.name);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont bold = Typography::strong();
    bold.setBold(true);
    name->setFont(bold);
    if (!group.isActive) {
        Typography::setTextColor(name, AppColors::inactive());
    }
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(name);
    titleRow->addWidget(new AppPill(group.strategy.label(), AppColors::info(), {}, true));
    if (!group.isActive) {
        titleRow->addWidget(new AppPill(QStringLiteral("Inactive"), AppColors::inactive(), {}, true));
    }
    titleRow->addStretch(1);

    auto* members = new ElidedLabel(membersText(group), 2);
    // Names are data, so angle brackets in one are shown as typed instead of being read as rich
    // text.
    members->setTextFormat(Qt::PlainText);
    if (group.isEmpty()) {
        Typography::setTextColor(members, AppColors::warning());
    }
    auto* description = new PlainLabel(group.strategy.description());
    description->setFont(Typography::caption());
    Typography::setMuted(description);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addLayout(titleRow);
    text->addWidget(members);
    text->addWidget(description);

    auto* timeout = new PlainLabel(QString::number(group.ringTimeout) + QStringLiteral("s"));
    Typography::setMuted(timeout);
    // The widgets were made without a parent; installing this layout on the card and adding them
    // to it makes the card their owner.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    row->addLayout(text, 1);
    row->addWidget(timeout);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    connect(m_edit, &QToolButton::clicked, this, &RingGroupCard::editRequested);
    connect(m_delete, &QToolButton::clicked, this, &RingGroupCard::deleteRequested);
}

// Qt sends the release to the widget that was pressed even when the pointer has left it, so the
// rect test lets the user drag off the card to cancel. The tool buttons take their own mouse
// events, so a click on Delete does not also ask for an edit.
void RingGroupCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit editRequested();
    }
}

}  // namespace zelmo
