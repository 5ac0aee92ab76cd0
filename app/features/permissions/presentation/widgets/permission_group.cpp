/*
 * Builds one card of the permissions page, with role headings and a divider on top and a
 * PermissionRow for each entry below. Later calls for access and editability are passed on to
 * every row, which does the real work.
 */
#include "features/permissions/presentation/widgets/permission_group.h"

#include "features/permissions/presentation/widgets/permission_row.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::strong());
    Typography::setMuted(label);
    return label;
}

QWidget* headerRow(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 6);
    row->setSpacing(0);
    // The stretch gives this column all the width the fixed role columns leave. PermissionRow lays
    // out its names the same way, with the same column width and no spacing, which keeps the
    // headings above their switches.
    row->addWidget(heading(QStringLiteral("Screen"), header), 1);
    for (const AppRole role : PermissionRow::roleColumns()) {
        QLabel* label = heading(role.label(), header);
        label->setFixedWidth(PermissionRow::kRoleColumnWidth);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label);
    }
    return header;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The card's content: the role headings over a divider; the rows go below them.
QWidget* rowsBody() {
    auto* body = new QWidget;
    // The constructor finds the body again by this name, so the two strings must stay equal.
    body->setObjectName(QStringLiteral("permissionRows"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerRow(body));
    column->addWidget(divider(body));
    return body;
}

}  // namespace

PermissionGroup::PermissionGroup(const PermissionSection& section, state::ProviderContainer& container, QWidget* parent)
    : SectionCard(rowsBody(), QMargins(16, 12, 16, 12), section.section, {}, false, parent) {
    // The body is created inside the base class initialiser, before any member of this class
    // exists to hold it, so it is looked up among the card's children. If the lookup found
    // nothing, the loop below would use a null pointer.
    QWidget* body = findChild<QWidget*>(QStringLiteral("permissionRows"));
    for (const PermissionEntry& entry : section.items) {
        auto* row = new PermissionRow(entry, container, body);
        body->layout()->addWidget(row);
        m_rows.push_back(row);
    }
}

void PermissionGroup::showAccess(const std::optional<RouteOverrides>& overrides) {
    for (PermissionRow* row : m_rows) {
        row->showAccess(overrides);
    }
}

void PermissionGroup::setEditable(bool editable) {
    for (PermissionRow* row : m_rows) {
        row->setEditable(editable);
    }
}

}  // namespace zelmo
