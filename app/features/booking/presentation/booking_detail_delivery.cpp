/*
 * Shows how the e-mail and SMS confirmations stand and, where sending is allowed, a button to send
 * them. The constructor draws a snapshot of the given state, so a new delivery state needs a new
 * widget. Only the busy look changes afterwards, through setBusy(), which the owner calls around a
 * send; a click merely runs the callback and does not set it.
 */
#include "features/booking/presentation/booking_detail_delivery.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kChannelIcon = 22;

// Builds one channel: its icon, then its name above its state, with icon and state in the status
// colour. The returned widget has no parent, so the caller must put it into a layout.
QWidget* channel(QStringView glyph, const QString& name, const DeliveryStatus& status) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconView(MaterialIcons::icon(glyph), status.color(), kChannelIcon), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    auto* caption = new PlainLabel(name);
    caption->setFont(Typography::caption());
    Typography::setMuted(caption);
    text->addWidget(caption);
    auto* state = new PlainLabel(status.label());
    state->setFont(Typography::strong());
    Typography::setTextColor(state, status.color());
    text->addWidget(state);
    row->addLayout(text, 1);
    return box;
}

}  // namespace

BookingDetailDelivery::BookingDetailDelivery(const State& state, std::function<void()> send, Clock* clock, QWidget* parent)
    : QWidget(parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* channels = new QHBoxLayout;
    channels->setSpacing(16);
    channels->addWidget(channel(u"mail", QStringLiteral("Email"), state.email), 1);
    channels->addWidget(channel(u"sms", QStringLiteral("SMS"), state.sms), 1);
    column->addLayout(channels);
    if (state.message) {
        auto* message = new PlainLabel(*state.message);
        message->setWordWrap(true);
        Typography::setTextColor(message, state.messageColor);
        column->addWidget(message);
    }

    // Stays empty for viewers who may not send, and m_send and m_spinner then stay null.
    QList<QWidget*> actions;
    if (state.canSend) {
        auto* action = new QWidget;
        auto* row = new QHBoxLayout(action);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_spinner = new Spinner(16, AppColors::brand(), action, clock);
        m_spinner->hide();
        row->addWidget(m_spinner);
        // Both channels must be sent for "Resend". With e-mail sent and SMS not, the button still
        // reads "Send".
        const bool bothSent = state.email == DeliveryStatus::sent && state.sms == DeliveryStatus::sent;
        // Kept in a member because setBusy() overwrites the button's text and needs this wording
        // to restore it.
        m_idleLabel = bothSent ? QStringLiteral("Resend") : QStringLiteral("Send");
        m_send = new QPushButton(MaterialIcons::icon(u"send", AppColors::brand()), m_idleLabel, action);
        m_send->setFlat(true);
        m_send->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
        row->addWidget(m_send);
        actions << action;
        // The callback is moved into the connection, so the send parameter must not be used after
        // this line. It has to be non-empty when canSend is set, as calling an empty one throws.
        connect(m_send, &QPushButton::clicked, this, [send = std::move(send)] { send(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(body, QMargins(16, 12, 16, 14), QStringLiteral("Confirmation delivery"), actions));
}

void BookingDetailDelivery::setBusy(bool busy) {
    // The spinner is created together with the button, so this one check covers both pointers.
    if (!m_send) {
        return;
    }
    m_spinner->setVisible(busy);
    // A disabled button emits no clicks, which keeps a second press from starting another send
    // while one is running.
    m_send->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Sending...") : m_idleLabel);
    // The icon is removed while busy so that the spinner beside the button stands in its place.
    m_send->setIcon(busy ? QIcon() : MaterialIcons::icon(u"send", AppColors::brand()));
}

}  // namespace zelmo
