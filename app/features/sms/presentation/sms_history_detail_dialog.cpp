/*
 * Shows one message and reports which action the user picked, without carrying it out. The
 * constructor reads the message once and builds all widgets from it, so later changes to the
 * message do not appear. The caller then awaits ask(), which opens the dialog and waits for its
 * end. An action button records its choice in m_chosen and accepts; every other way out leaves the
 * value at none.
 */
#include "features/sms/presentation/sms_history_detail_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {


constexpr int kTitleIcon = 19;

// Wraps long text within the column and lets the user select it with the mouse, for example to
// copy a number.
PlainLabel* selectable(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

SmsHistoryDetailDialog::SmsHistoryDetailDialog(const SmsMessage& message, QWidget* parent) : QDialog(parent) {
    setWindowTitle(message.status.label());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconView(MaterialIcons::icon(message.status.icon(), message.status.color()), message.status.color(), kTitleIcon));
    auto* title = new PlainLabel(message.status.label());
    title->setFont(Typography::title());
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* box = new TintedBox(TintedBox::Tint{AppColors::inactive(), 0.10, 0.45, 8});
    // The fixed width gives the wrapped body a definite line length. With the side margins of 24
    // the dialog is at least 24 + 480 + 24 = 528 pixels wide.
    box->setFixedWidth(kContentWidth);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    boxLayout->addWidget(selectable(message.body));
    column->addWidget(box);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    addField(grid, QStringLiteral("From"), message.fromNumber);
    addField(grid, QStringLiteral("To"), message.toNumber);
    // A one-segment "Hello" reads "1  (5 chars)". QString::size() counts UTF-16 units, so an emoji
    // outside the basic plane adds 2.
    addField(grid, QStringLiteral("Segments"), QString::number(message.segments) + QStringLiteral("  (") +
                                                    QString::number(message.body.size()) + QStringLiteral(" chars)"));
    // From here on a row is added only when its value is present, so the number of rows differs
    // between messages.
    if (message.cost) {
        addField(grid, QStringLiteral("Cost"), Fmt::money(message.cost));
    }
    if (message.scheduledFor) {
        addField(grid, QStringLiteral("Scheduled"), Fmt::dateTime(message.scheduledFor));
    }
    if (message.sentAt) {
        addField(grid, QStringLiteral("Sent"), Fmt::dateTime(message.sentAt));
    }
    if (message.deliveredAt) {
        addField(grid, QStringLiteral("Delivered"), Fmt::dateTime(message.deliveredAt));
    }
    // A name that is present but empty is treated like a missing one, which avoids a caption with
    // nothing beside it.
    if (message.agentName && !message.agentName->isEmpty()) {
        addField(grid, QStringLiteral("Agent"), *message.agentName);
    }
    column->addLayout(grid);

    if (message.errorMessage && !message.errorMessage->isEmpty()) {
        const QColor red = AppColors::danger();
        auto* note = new InfoNote(*message.errorMessage, MaterialIcons::icon(u"error_outline", red), red);
        note->setFixedWidth(kContentWidth);
        column->addWidget(note);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Delete is offered in every state, while the next two depend on the status.
    addAction(actions, MaterialIcons::icon(u"delete", AppColors::danger()), QStringLiteral("Delete"), Action::remove,
              true);
    if (message.status == SmsStatus::scheduled) {
        addAction(actions, MaterialIcons::icon(u"cancel", AppColors::danger()), QStringLiteral("Cancel send"),
                  Action::cancelSend, true);
    }
    if (message.status.isFailed()) {
        addAction(actions, MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Retry"), Action::retry,
                  false);
    }
    actions->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    // An explicit default keeps QDialog from picking the first auto-default button, which could be
    // Delete, for the Enter key.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    column->addLayout(actions);
}

// Appends a caption and value below the rows already there. A new QGridLayout already counts one
// row, so the first pair lands in row 1 and row 0 stays empty. The same pair goes into m_fields,
// which keeps fieldTexts() in display order.
void SmsHistoryDetailDialog::addField(QGridLayout* grid, const QString& label, const QString& value) {
    const int row = grid->rowCount();
    auto* caption = new PlainLabel(label);
    caption->setFixedWidth(kLabelWidth);
    Typography::setMuted(caption);
    grid->addWidget(caption, row, 0, Qt::AlignTop);
    grid->addWidget(selectable(value), row, 1);
    m_fields.append(label + u'|' + value);
}

QPushButton* SmsHistoryDetailDialog::addAction(QHBoxLayout* row, const QIcon& icon, const QString& text, Action action,
                                               bool danger) {
    auto* button = new LinkButton(text);
    button->setIcon(icon);
    if (danger) {
        StyleRoles::apply(button, StyleRole::DangerLink);
    }
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The choice must be stored before accept(), because accept() ends the wait in ask(),
        // which then returns m_chosen.
        m_chosen = action;
        accept();
    });
    row->addWidget(button);
    return button;
}

// Searches all nested children for an exact match of the caption. The result is null when the
// button was not built, as with "Retry" on a message that has not failed.
QPushButton* SmsHistoryDetailDialog::button(const QString& text) const {
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

QCoro::Task<SmsHistoryDetailDialog::Action> SmsHistoryDetailDialog::ask() {
    // Reset first, so that a dialog asked a second time and then closed does not answer with the
    // earlier choice.
    m_chosen = Action::none;
    // open() returns at once instead of blocking like exec(), so the end of the dialog has to be
    // awaited separately.
    open();
    co_await whileAlive(this, dialogEnd(this));
    co_return m_chosen;
}

}  // namespace zelmo
