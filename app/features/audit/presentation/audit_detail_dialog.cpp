/*
 * Builds the whole dialog in the constructor from one audit entry: a heading, captioned fields,
 * the recorded changes and a Close button. Plain fields go through addField; old and new values go
 * through changeDetails, which takes the differences from AuditChanges and renders each side with
 * valueLabel. The fields and changes live under m_content, the widget shownTexts searches. The
 * entry is read during construction and no reference to it is kept, so the caller's copy may go
 * away while the dialog is open.
 */
#include "features/audit/presentation/audit_detail_dialog.h"

#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "features/audit/domain/audit_changes.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The key goes to displayValue along with the value, so the text may depend on the field. The
// label has no parent yet; the layout it is added to gives it one.
PlainLabel* valueLabel(const QString& key, const std::optional<Json>& value, bool muted) {
    auto* label = new PlainLabel(AuditChanges::displayValue(key, value));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (muted) {
        Typography::setMuted(label);
    }
    // Italics mark a side that holds no value, so that its text is not taken for a recorded one.
    if (!value) {
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
    }
    return label;
}

}  // namespace

// m_content and m_close start without a parent and get this dialog as theirs when they are added
// to its layouts.
AuditDetailDialog::AuditDetailDialog(const AuditEntry& entry, QWidget* parent)
    : QDialog(parent), m_content(new QWidget), m_close(new QPushButton(QStringLiteral("Close"))) {
    setWindowTitle(entry.label());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);

    // The heading sits in the outer column, not in m_content, so shownTexts does not return the
    // title.
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::icon(entry.icon(), ThemeColors::of(entry.tone())).pixmap(22, 22));
    heading->addWidget(icon);
    auto* title = new ElidedLabel(entry.label(), 1, this);
    title->setFont(Typography::title());
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* fields = new QVBoxLayout(m_content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    // An entry without a full name is credited to "System".
    addField(fields, QStringLiteral("Who"), entry.fullName.value_or(QStringLiteral("System")));
    if (entry.email) {
        addField(fields, QStringLiteral("Email"), *entry.email);
    }
    addField(fields, QStringLiteral("Area"), entry.entityType);
    if (const std::optional<QString> target = entry.targetName()) {
        addField(fields, QStringLiteral("Target"), *target);
    }
    if (entry.entityId) {
        addField(fields, QStringLiteral("Record"), *entry.entityId);
    }
    addField(fields, QStringLiteral("When"), Fmt::dateTime(entry.createdAt));
    if (entry.ipAddress) {
        addField(fields, QStringLiteral("IP"), *entry.ipAddress);
    }
    if (entry.userAgent) {
        addField(fields, QStringLiteral("Client"), *entry.userAgent);
    }
    // One side is enough to show the section. The old value alone decides the heading: an entry
    // with just new values reads "DETAILS", one with old values reads "CHANGES".
    if (entry.oldValue || entry.newValue) {
        fields->addSpacing(6);
        auto* section = new PlainLabel(entry.oldValue ? QStringLiteral("CHANGES") : QStringLiteral("DETAILS"));
        section->setFont(Typography::overline());
        Typography::setMuted(section);
        fields->addWidget(section);
        fields->addWidget(changeDetails(entry));
    }
    // Takes up spare height at the bottom, so the fields stay together at the top.
    fields->addStretch(1);
    // The dialog takes the height of everything it shows; where the window is shorter, the dialog
    // scrolls as a whole rather than hiding the changes in a small area of their own.
    m_content->setFixedWidth(kWidth);
    column->addWidget(m_content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // As the default button, Close also answers the Return key.
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

// Stacks a muted caption over its value, two pixels apart, as one item of the column; the column's
// own spacing of ten then separates the pairs. Both labels get their parent through the column,
// which is already installed on m_content.
void AuditDetailDialog::addField(QVBoxLayout* column, const QString& label, const QString& value) {
    auto* caption = new PlainLabel(label);
    caption->setFont(Typography::caption());
    Typography::setMuted(caption);
    auto* shown = new PlainLabel(value);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pair = new QVBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(caption);
    pair->addWidget(shown);
    column->addLayout(pair);
}

// Returns a widget without a parent, which the caller must add to a layout. Values that differ in
// no field still give a line saying so rather than an empty card.
QWidget* AuditDetailDialog::changeDetails(const AuditEntry& entry) {
    const std::vector<AuditChange> changes = AuditChanges::between(entry.oldValue, entry.newValue);
    if (changes.empty()) {
        auto* none = new PlainLabel(QStringLiteral("No field changes recorded."));
        Typography::setMuted(none);
        return none;
    }
    auto* box = new QFrame;
    StyleRoles::apply(box, StyleRole::Card);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 6, 12, 6);
    rows->setSpacing(0);
    bool first = true;
    for (const AuditChange& change : changes) {
        // Dividers go between rows, not around them: three changes get two.
        if (!first) {
            auto* divider = new QFrame;
            StyleRoles::apply(divider, StyleRole::Divider);
            rows->addWidget(divider);
        }
        first = false;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(10);
        auto* field = new PlainLabel(AuditChanges::fieldLabel(change.key));
        field->setFont(Typography::strong());
        // Each row is a layout of its own, so the fixed width is what lines the values up from row
        // to row.
        field->setFixedWidth(150);
        field->setWordWrap(true);
        row->addWidget(field, 0, Qt::AlignTop);
        // The test is on the entry, not on the single change, so all rows of one entry have the
        // same columns: field, old, arrow and new, or just field and new.
        if (entry.oldValue) {
            row->addWidget(valueLabel(change.key, change.before, true), 1, Qt::AlignTop);
            auto* arrow = new PlainLabel(QStringLiteral("\u2192"));
            Typography::setMuted(arrow);
            row->addWidget(arrow, 0, Qt::AlignTop);
        }
        row->addWidget(valueLabel(change.key, change.after, false), 1, Qt::AlignTop);
        rows->addLayout(row);
    }
    return box;
}

// Searches m_content at every depth, so the section heading, the arrows and the labels inside the
// change card are included. The order follows the order in which widgets were added, so adding
// fields in another order changes the result.
QStringList AuditDetailDialog::shownTexts() const {
    QStringList texts;
    for (const QLabel* label : m_content->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts;
}

}  // namespace zelmo
