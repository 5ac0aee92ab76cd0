/*
 * Shows the agent's open shift, or a button leading to the attendance page. The constructor
 * listens to the attendance rules and follows the current session. sessionView builds the content
 * anew for a delivered session, while tick and showStart just rewrite the labels it made, using
 * the session and rules kept in the members. The timer behind tick lives from showEvent to
 * hideEvent.
 */
#include "features/dashboard/presentation/agent_attendance_card.h"

#include "core/utils/formatters/fmt.h"
#include "features/attendance/application/attendance_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "routing/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace zelmo {
namespace {

const QString kAttendancePath = QStringLiteral("/attendance");

QLabel* iconLabel(const QIcon& icon, int size) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(size, size));
    return label;
}

}  // namespace

// The router and the clock are held by reference, so both must outlive the card.
AgentAttendanceCard::AgentAttendanceCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : DashboardCard(QStringLiteral("My attendance"), QStringLiteral("View attendance"), kAttendancePath, router, 58, parent,
                    QStringLiteral("Attendance status could not be loaded.")),
      m_router(router), m_clock(*container.read(uiClockProvider)) {
    // The rules may change after a session is drawn. They are kept for the next drawing, and the
    // start line is rewritten in place without building the content again.
    m_rulesWatch = container.listen(
        attendanceClockProvider,
        [this](const AttendanceRules& rules) {
            m_rules = rules;
            showStart();
        },
        true);
    follow(container, currentSessionProvider,
           [this](const std::optional<AttendanceRecord>& session) { return sessionView(session); });
}

QWidget* AgentAttendanceCard::sessionView(const std::optional<AttendanceRecord>& session) {
    // Lets go of the old labels first. Without a session no new ones are made, and tick and
    // showStart would otherwise go on writing into content that is being replaced.
    m_elapsed = nullptr;
    m_started = nullptr;
    m_session = session;
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    if (!session) {
        line->addWidget(iconLabel(MaterialIcons::icon(u"timer", AppColors::warning()), 24));
        auto* text = new PlainLabel(QStringLiteral("Not timed in. Open My Attendance to start your shift."));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        auto* timeIn = new QPushButton(QStringLiteral("Time In"));
        timeIn->setObjectName(QStringLiteral("timeIn"));
        timeIn->setProperty("filled", true);
        timeIn->setCursor(Qt::PointingHandCursor);
        connect(timeIn, &QPushButton::clicked, this, [this] { m_router.go(kAttendancePath); });
        line->addWidget(timeIn);
    } else {
        line->addWidget(iconLabel(MaterialIcons::icon(u"play_circle", AppColors::success()), 28));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new PlainLabel(QStringLiteral("Timed in"));
        title->setFont(Typography::strong());
        texts->addWidget(title);
        m_started = new PlainLabel;
        m_started->setObjectName(QStringLiteral("shiftStarted"));
        Typography::setMuted(m_started);
        texts->addWidget(m_started);
        // Uses the rules held so far; a later change reaches the label through the listener.
        showStart();
        line->addLayout(texts, 1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(2);
        m_elapsed = new PlainLabel;
        m_elapsed->setObjectName(QStringLiteral("shiftElapsed"));
        m_elapsed->setFont(Typography::figure());
        m_elapsed->setAlignment(Qt::AlignRight);
        figures->addWidget(m_elapsed);
        auto* caption = new PlainLabel(QStringLiteral("Current shift"));
        caption->setFont(Typography::caption());
        Typography::setMuted(caption);
        caption->setAlignment(Qt::AlignRight);
        figures->addWidget(caption);
        line->addLayout(figures);
    }
    // Fills in the running time before the content is handed over, since the timer's next turn may
    // be up to a second away and a hidden card has no timer. Without a session it does nothing.
    tick();
    return content;
}

// Runs from sessionView and from the rules listener. The listener may come before a session is
// drawn, or while the card shows "Not timed in", so both the label and the session are checked.
void AgentAttendanceCard::showStart() {
    if (!m_started || !m_session) {
        return;
    }
    m_started->setText(QStringLiteral("Started ") + Fmt::time(m_session->timeIn, m_rules.zone) + QStringLiteral(" · ") +
                       m_rules.zone.id());
    m_started->setToolTip(m_rules.zoneCaption(m_session->timeIn));
}

// The QPointer turns null once its label is destroyed, so this gives an empty text instead of
// reading a dead label.
QString AgentAttendanceCard::elapsedText() const { return m_elapsed ? m_elapsed->text() : QString(); }

// Works the time out from the clock at each turn rather than adding a second, so a late tick
// causes no drift.
void AgentAttendanceCard::tick() {
    if (!m_elapsed || !m_session) {
        return;
    }
    // Hours, minutes and seconds, so a short shift never reads as hours. A server clock ahead of ours
    // would put the time in after now; the shift then reads 0:00:00.
    m_elapsed->setText(Fmt::workedTime(m_session->elapsed(m_clock.now()), true));
}

void AgentAttendanceCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The text stood still while the card was hidden, so it is brought up to date before the first
    // turn of the timer.
    tick();
    // Assigning to the unique_ptr destroys an earlier timer, so repeated show events do not pile
    // timers up.
    m_ticks = m_clock.periodic(std::chrono::seconds(1), [this] { tick(); });
}

void AgentAttendanceCard::hideEvent(QHideEvent* event) {
    m_ticks.reset();
    QWidget::hideEvent(event);
}

}  // namespace zelmo
