/*
 * Shows the buttons offered for a booking and arranges them to suit a width. The constructor makes
 * the lasting "Close" button, and present() then rebuilds the others through add() and ends with
 * place(), which picks a row or a column. Clicks go to the handlers given at construction, and no
 * booking is changed here. Until present() has run, "Close" is not in the layout.
 */
#include "features/booking/presentation/booking_detail_action_row.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace zelmo {
namespace {

constexpr int kSpacing = 8;

}  // namespace

BookingDetailActionRow::BookingDetailActionRow(Handlers handlers, QWidget* parent)
    : QWidget(parent),
      m_handlers(std::move(handlers)),
      m_row(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      m_close(new QPushButton(QStringLiteral("Close"))) {
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kSpacing);
    m_close->setFlat(true);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    // Calling an empty std::function throws, so the close handler must be set. The move handler
    // must be too whenever move targets are offered.
    connect(m_close, &QPushButton::clicked, this, [this] { m_handlers.close(); });
}

void BookingDetailActionRow::present(const Booking& booking, const BookingDetailActions& offered, int width) {
    // A button may be running the click that led here: it goes once that click is over.
    for (QPushButton* button : std::as_const(m_buttons)) {
        // Deletion waits for the event loop, so hiding takes the old button off the screen at
        // once, before the new ones appear.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    // The menu is a child of the old "Move" button and is deleted with it, so the pointer must not
    // outlive this step.
    m_moveMenu = nullptr;
    // takeAt() hands over the layout item, not its widget. Deleting the item leaves "Close" alive
    // to be added again below.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item;
    }
    // The leading stretch pushes the buttons to the right end of a row, or to the bottom of a
    // column.
    m_row->addStretch(1);
    m_row->addWidget(m_close);

    if (offered.edit) {
        add(MaterialIcons::icon(u"edit", AppColors::brand()), BookingDetailActions::editLabel(booking), m_handlers.edit);
    }
    if (offered.requestEdit) {
        add(MaterialIcons::icon(u"lock_open", AppColors::brand()), QStringLiteral("Request edit"), m_handlers.requestEdit);
    }
    if (offered.returnToAgent) {
        add(MaterialIcons::icon(u"undo", AppColors::brand()), QStringLiteral("Return"), m_handlers.returnToAgent);
    }
    if (offered.reject) {
        QPushButton* reject = add(MaterialIcons::icon(u"cancel", AppColors::danger()), QStringLiteral("Reject"),
                                  m_handlers.reject);
        StyleRoles::apply(reject, StyleRole::DangerOutlined);
    }
    if (!offered.moveTargets.empty()) {
        // An empty handler makes add() connect no click; pressing this button opens the menu set
        // below.
        QPushButton* move = add(MaterialIcons::icon(u"swap_horiz", AppColors::brand()), QStringLiteral("Move"), {});
        move->setToolTip(QStringLiteral("Move to stage"));
        m_moveMenu = new QMenu(move);
        for (const BookingStatus target : offered.moveTargets) {
            QAction* item = m_moveMenu->addAction(MaterialIcons::icon(target.icon(), target.color()),
                                                  QStringLiteral("Move to ") + target.label());
            connect(item, &QAction::triggered, this, [this, target] { m_handlers.move(target); });
        }
        move->setMenu(m_moveMenu);
    }
    if (offered.confirm) {
        QPushButton* confirm = add(MaterialIcons::icon(u"check", AppColors::onColor()), QStringLiteral("Confirm"), m_handlers.confirm);
        StyleRoles::apply(confirm, StyleRole::Confirm);
    }
    // Comes last because it measures the buttons collected in m_buttons.
    place(width);
}

QPushButton* BookingDetailActionRow::add(const QIcon& icon, const QString& label, const std::function<void()>& run) {
    auto* button = new QPushButton(icon, label);
    StyleRoles::apply(button, StyleRole::Outlined);
    if (run) {
        connect(button, &QPushButton::clicked, this, [run] { run(); });
    }
    m_row->addWidget(button);
    m_buttons.append(button);
    return button;
}

// Adds up the natural widths and the gaps between them. With "Close" at 80 and two buttons at 100,
// that is 80 + 108 + 108 = 296: a width of 296 still gives a row, 295 a column.
void BookingDetailActionRow::place(int width) {
    // Measured with the style sheet applied, which pads every button.
    m_close->ensurePolished();
    int needed = m_close->sizeHint().width();
    for (QPushButton* button : std::as_const(m_buttons)) {
        button->ensurePolished();
        needed += kSpacing + button->sizeHint().width();
    }
    m_row->setDirection(needed <= width ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Reaches only the buttons that exist now. Action buttons made by a later present() start enabled,
// while "Close" keeps its state.
void BookingDetailActionRow::setBusy(bool busy) {
    m_close->setEnabled(!busy);
    for (QPushButton* button : std::as_const(m_buttons)) {
        button->setEnabled(!busy);
    }
}

}  // namespace zelmo
