/*
 * Shows one contact in a frameless modal dialog that asks for the size of the window it was opened
 * from. The name in the top bar comes from the caller, so it stands there while the panel below is
 * still loading. The bar's button and the panel's closed signal both end in reject.
 */
#include "features/contacts/presentation/contact_detail_dialog.h"

#include "core/theme/style_role.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {

// The panel is created without a parent; adding it to the body's layout below gives it one, and
// with that its owner.
ContactDetailDialog::ContactDetailDialog(state::ProviderContainer& container, routing::Router& router,
                                         const QString& contactId, const QString& displayName, QWidget* window)
    : QDialog(window), m_panel(new ContactDetailPanel(container, router, contactId)) {
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setWindowTitle(displayName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    StyleRoles::apply(bar, StyleRole::TopBar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    auto* close = new QToolButton(bar);
    close->setIcon(MaterialIcons::icon(u"close", palette().color(QPalette::WindowText)));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Clickable but outside the tab order; from the keyboard, Escape still rejects the dialog.
    close->setFocusPolicy(Qt::NoFocus);
    auto* title = new PlainLabel(displayName, bar);
    title->setFont(Typography::title());
    barRow->addWidget(close);
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->addWidget(m_panel);
    column->addWidget(body, 1);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_panel, &ContactDetailPanel::closed, this, &QDialog::reject);
}

// window() climbs from whichever widget was passed as the parent to its top-level window. Without
// a parent the ordinary dialog hint is used.
QSize ContactDetailDialog::sizeHint() const {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    return window ? window->size() : QDialog::sizeHint();
}

}  // namespace zelmo
