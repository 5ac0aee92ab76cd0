/*
 * Draws one live call and lets a permitted user end it. The constructor builds the fixed widgets
 * once; showCall() then fills in whatever depends on the call, setCanEnd() what depends on
 * permission, and tick() the clock. The call held in m_call feeds the labels, the elapsed time and
 * the painted strip, so a change to it has to go through setCall(). Ending a call is a coroutine
 * that confirms, marks the card busy, waits for the backend job and clears the mark, while
 * refreshes may go on changing the card.
 */
#include "features/calls/presentation/active_call_card.h"

#include "core/theme/icon_size.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/calls/application/active_call_hangup.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {


// Width of the painted status strip. The left margin adds it to the usual 16, giving 20, so the
// contents never lie on the strip.
constexpr int kStrip = 4;

QPixmap glyph(QStringView which, const QColor& color) { return MaterialIcons::icon(which, color).pixmap(IconSize::small, IconSize::small); }

QString confirmation(const CallLog& call) {
    return call.agentName.value_or(QStringLiteral("The agent")) + QStringLiteral(" is on a live call with ") +
           call.displayName() +
           QStringLiteral(". Ending it cuts them off mid-conversation, and the action is recorded in the audit log.");
}

}  // namespace

ActiveCallCard::ActiveCallCard(state::ProviderContainer& container, CallLog call, bool canEnd, const QDateTime& now,
                               QWidget* parent)
    : QFrame(parent),
      m_container(container),
      m_call(std::move(call)),
      m_canEnd(canEnd),
      m_titleRow(new QHBoxLayout),
      m_direction(new QLabel(this)),
      m_title(new ElidedLabel(QString(), 1, this)),
      m_number(new PlainLabel(QString(), this)),
      m_agent(new PlainLabel(QString(), this)),
      m_recorded(new QLabel(this)),
      m_clock(new PlainLabel(QString(), this)),
      m_end(new QPushButton(MaterialIcons::icon(u"call_end", AppColors::danger()), QStringLiteral("End call"), this)),
      m_spinner(new Spinner(18, AppColors::danger(), this)) {
    setObjectName(QStringLiteral("activeCallCard"));
    setFixedHeight(kHeight);
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(260);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16 + kStrip, 14, 16, 14);
    column->setSpacing(6);

    m_titleRow->setSpacing(8);
    m_titleRow->addWidget(m_direction);
    QFont bold = Typography::body();
    bold.setBold(true);
    m_title->setFont(bold);
    m_titleRow->addWidget(m_title, 1);
    column->addLayout(m_titleRow);

    m_number->setFont(Typography::caption());
    Typography::setMuted(m_number);
    column->addWidget(m_number);
    column->addStretch(1);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto* person = new QLabel(this);
    person->setPixmap(glyph(u"person", AppColors::muted()));
    foot->addWidget(person);
    m_agent->setFont(Typography::caption());
    Typography::setMuted(m_agent);
    foot->addWidget(m_agent, 1);
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must finish with the pixmap before the
        // label takes it.
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::danger());
        painter.drawEllipse(QRectF(1, 1, 8, 8));
    }
    m_recorded->setPixmap(dot);
    m_recorded->setToolTip(QStringLiteral("This call is being recorded"));
    foot->addWidget(m_recorded);
    QFont clockFont = Typography::strong();
    clockFont.setBold(true);
    // The kit's fonts draw figures of equal width, so the ticking clock does not jiggle. Its box is
    // fixed, so a new time repaints the label alone instead of laying out the whole card again.
    m_clock->setFont(clockFont);
    const QFontMetrics clockMetrics(clockFont);
    // Sized for the widest expected text, hours included, plus two pixels of slack; a shorter
    // "07:05" sits at the right of the same box.
    m_clock->setFixedSize(clockMetrics.horizontalAdvance(QStringLiteral("00:00:00")) + 2, clockMetrics.height());
    m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(m_clock);
    column->addLayout(foot);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    StyleRoles::apply(m_end, StyleRole::DangerOutlined);
    // The returned task is dropped on purpose: the coroutine starts at once and carries on without
    // anyone holding it.
    connect(m_end, &QPushButton::clicked, this, [this] { _hangup(); });
    actions->addWidget(m_spinner);
    actions->addWidget(m_end);
    column->addLayout(actions);

    m_spinner->hide();
    // These three calls come last because they write to the widgets and need the title row in
    // place.
    showCall();
    setCanEnd(canEnd);
    tick(now);
}

void ActiveCallCard::setCall(const CallLog& call, const QDateTime& now) {
    // An equal call skips the rebuilding of the pill and labels. The clock moves either way, since
    // the elapsed time depends on `now` as well.
    if (!(call == m_call)) {
        m_call = call;
        showCall();
    }
    tick(now);
}

void ActiveCallCard::showCall() {
    m_direction->setPixmap(glyph(m_call.isInbound() ? u"call_received" : u"call_made", AppColors::muted()));
    m_title->setText(m_call.displayName());
    m_title->setToolTip(plainToolTip(m_call.displayName()));
    // The pill is replaced, not updated. The first call finds none; later the old one is freed
    // once control is back in the event loop, and the new one joins the end of the row.
    if (m_status) {
        m_status->deleteLater();
    }
    m_status = new AppPill(m_call.status.label(), m_call.status.color(),
                           MaterialIcons::icon(m_call.status.icon(), m_call.status.color()), true, this);
    m_titleRow->addWidget(m_status);
    m_number->setText(Phone::format(m_call.otherNumber()));
    m_agent->setText(m_call.agentName.value_or(QStringLiteral("Unassigned")));
    m_recorded->setVisible(m_call.isRecorded);
    // The strip's colour is painted from m_call in paintEvent(), not held by a child widget, so it
    // needs a repaint of its own.
    update();
}

void ActiveCallCard::setCanEnd(bool canEnd) {
    m_canEnd = canEnd;
    m_end->setVisible(canEnd);
    // The spinner needs both permission and a hang-up under way. As m_busy is kept apart, taking
    // the permission away and giving it back during a hang-up brings the spinner back.
    m_spinner->setVisible(canEnd && m_busy);
}

void ActiveCallCard::tick(const QDateTime& now) { m_clock->setText(clock(m_call.elapsed(now))); }

QString ActiveCallCard::clockText() const { return m_clock->text(); }

QString ActiveCallCard::clock(std::chrono::milliseconds elapsed) {
    return Fmt::callDuration(std::max(elapsed, std::chrono::milliseconds(0)));
}

void ActiveCallCard::setBusy(bool busy) {
    m_busy = busy;
    // The button stays visible but disabled while busy, so a second click cannot start another
    // hang-up.
    m_end->setEnabled(!busy);
    m_spinner->setVisible(m_canEnd && busy);
}

QCoro::Task<> ActiveCallCard::_hangup() {
    if (m_busy) {
        co_return;
    }
    // A refresh can replace m_call while the dialog is open or the job runs. The copy keeps the
    // question and the job on the same data.
    const CallLog call = m_call;
    // Keeping the call is the default: Enter, or a press meant for something else, cuts nobody off.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(QStringLiteral("End this call?"), confirmation(call), QStringLiteral("End call"), window());
    dialog->dismissButton()->setText(QStringLiteral("Keep call"));
    dialog->actionButton()->setDefault(false);
    // Clearing the default alone is not enough: an auto-default button becomes the dialog's
    // default again when it gets the focus.
    dialog->actionButton()->setAutoDefault(false);
    dialog->dismissButton()->setDefault(true);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    // Declining leaves before the busy mark is set, so there is nothing to undo.
    if (!confirmed) {
        co_return;
    }
    setBusy(true);
    try {
        const auto job = startSessionJob<ActiveCallHangup>(m_container, ActionReporter(this), call);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Passed on, not reported: the toast and setBusy(false) below both use this card, which
        // must not be touched once it is gone.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Reached after success and after a reported failure alike. Success does not remove the card
    // here; that follows from the board's next list of calls.
    setBusy(false);
}

void ActiveCallCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it is drawn sharp and
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, SectionCard::kRadius, SectionCard::kRadius);
    painter.fillPath(outline, palette().color(QPalette::Base));
    // The status's colour down the left edge, clipped to the card's rounded corners.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, kStrip, height()), m_call.status.color());
    // The clip has to go before the border is drawn, or the outer half of the pen's stroke would
    // be cut away. The border comes last so that it runs over the strip.
    painter.restore();
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(outline);
}

}  // namespace zelmo
