/*
 * Lists the due callbacks in a section card that is replaced whole whenever it is drawn again. The
 * subscription asks m_shown whether a value needs drawing, showCallbacks() builds the rows and
 * replaceContent() swaps the old card for the new one. followReloadFailure() must come after each
 * draw, because every drawn list has a new failure line. Marking a callback done does not touch
 * the rows; they change when the provider delivers another list.
 */
#include "features/dashboard/presentation/due_callbacks_card.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/dashboard/presentation/callback_timing.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"

#include "base/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

const QString kTitle = QStringLiteral("Callbacks due");
constexpr int kLoadingHeight = 50;
constexpr int kIconSize = 20;

QLabel* iconLabel(const QIcon& icon) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(kIconSize, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

}  // namespace

DueCallbacksCard::DueCallbacksCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscription = container.listen(
        dueCallbacksProvider,
        [this](const state::AsyncValue<std::vector<DueCallback>>& callbacks) {
            // The same callbacks keep the card as it is.
            if (m_shown.needsDrawing(callbacks)) {
                if (callbacks.isLoading()) {
                    replaceContent(new SectionCard(new Skeleton(kLoadingHeight), QMargins(16, 16, 16, 16), kTitle));
                } else if (callbacks.hasError() || callbacks.value().empty()) {
                    // A failed load and an empty list end alike: no content, and the whole card
                    // hidden.
                    replaceContent(nullptr);
                } else {
                    showCallbacks(callbacks.value());
                }
            }
            // Runs for every value, also when nothing was drawn again, as a reload can fail while
            // the same callbacks stay on screen.
            followReloadFailure();
        },
        true);
}

// Does nothing while the card is loading or hidden, since only a drawn list has a failure line.
void DueCallbacksCard::followReloadFailure() {
    if (m_failureLine) {
        m_failureLine->follow(m_shown.reloadFailure(), [this] { m_container.invalidate(dueCallbacksProvider); });
    }
}

void DueCallbacksCard::replaceContent(QWidget* content) {
    // The line is a child of the content about to be deleted, so its pointer goes first.
    m_failureLine = nullptr;
    delete m_content;
    m_content = content;
    if (content) {
        layout()->addWidget(content);
    }
    // Hiding the widget itself makes the parent's layout give it no space.
    setVisible(content != nullptr);
}

void DueCallbacksCard::showCallbacks(const std::vector<DueCallback>& callbacks) {
    m_drawn = callbacks;
    const Clock& clock = *m_container.read(uiClockProvider);
    // Counts the whole list, not only the rows on show: with eight overdue and six rows drawn, the
    // pill says "8 overdue".
    const auto overdue = std::count_if(callbacks.begin(), callbacks.end(), [&clock](const DueCallback& callback) {
        return CallbackTiming::isOverdue(callback.scheduledFor, clock);
    });
    QList<QWidget*> actions;
    if (overdue > 0) {
        auto* pill = new AppPill(QStringLiteral("%1 overdue").arg(overdue), AppColors::danger());
        pill->setObjectName(QStringLiteral("overduePill"));
        actions.append(pill);
    }
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* failureLine = new ReloadFailureLine;
    rows->addWidget(failureLine);
    const int total = static_cast<int>(callbacks.size());
    // Four callbacks give four rows; nine give six until m_showAll is set. The flag is a member,
    // so an expanded list stays expanded when a new list is drawn.
    const int shown = m_showAll ? total : std::min(kShownRows, total);
    for (int index = 0; index < shown; ++index) {
        rows->addWidget(row(callbacks[static_cast<std::size_t>(index)]));
    }
    // Exactly six callbacks fit, so they get no toggle.
    if (total > kShownRows) {
        auto* toggle = new LinkButton(m_showAll ? QStringLiteral("Show fewer") : QStringLiteral("Show all %1").arg(total));
        toggle->setObjectName(QStringLiteral("allCallbacks"));
        // Queued: drawing again deletes the button.
        connect(
            toggle, &QPushButton::clicked, this,
            [this] {
                m_showAll = !m_showAll;
                // Passes a copy, because showCallbacks() assigns its argument to m_drawn.
                showCallbacks(std::vector<DueCallback>(m_drawn));
                // The list just drawn has a fresh failure line that knows nothing yet of a failed
                // reload.
                followReloadFailure();
            },
            Qt::QueuedConnection);
        rows->addWidget(toggle, 0, Qt::AlignLeft);
    }
    replaceContent(new SectionCard(body, QMargins(16, 12, 16, 16), kTitle, actions));
    // Set only after replaceContent(), which clears the pointer.
    m_failureLine = failureLine;
}

QWidget* DueCallbacksCard::row(const DueCallback& callback) {
    const Clock& clock = *m_container.read(uiClockProvider);
    // Tone, icon and timing text are worked out against the clock at the moment of drawing and
    // stay so until the next draw.
    const bool overdue = CallbackTiming::isOverdue(callback.scheduledFor, clock);
    const QColor tone = overdue ? AppColors::danger() : AppColors::muted();

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("callback-") + callback.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(iconLabel(overdue ? MaterialIcons::icon(u"error_outline", tone)
                                      : MaterialIcons::icon(u"event_repeat", tone)));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(callback.contactName.value_or(QStringLiteral("Unknown contact")));
    name->setFont(Typography::strong());
    texts->addWidget(name);
    QString timing = CallbackTiming::text(callback.scheduledFor, clock);
    // Missing and empty notes are treated alike, so the separator is never left trailing.
    if (callback.notes && !callback.notes->isEmpty()) {
        timing += QStringLiteral("  -  ") + *callback.notes;
    }
    auto* when = new ElidedLabel(timing);
    when->setObjectName(QStringLiteral("callbackTiming"));
    when->setFont(Typography::caption());
    Typography::setTextColor(when, tone);
    texts->addWidget(when);
    line->addLayout(texts, 1);

    // Without a contact name this text becomes "Call back", while the row's title reads "Unknown
    // contact".
    line->addWidget(new QuickCallButton(m_container, m_router, callback.contactPhone, false,
                                        QStringLiteral("Call ") + callback.contactName.value_or(QStringLiteral("back"))));
    auto* done = new QToolButton;
    done->setObjectName(QStringLiteral("markDone"));
    done->setAutoRaise(true);
    done->setIcon(MaterialIcons::icon(u"check_circle", AppColors::success()));
    done->setToolTip(QStringLiteral("Mark done"));
    done->setCursor(Qt::PointingHandCursor);
    // The id is captured by copy, since the callback reference may no longer be valid when the
    // button is clicked.
    connect(done, &QToolButton::clicked, this, [this, id = callback.id] { markDone(id); });
    line->addWidget(done);
    return row;
}

// Takes the id by value so that it lives in the coroutine's frame across the wait; a reference to
// the caller's string could dangle. The click handler drops the returned task, so failures are
// reported here with a toast.
QCoro::Task<> DueCallbacksCard::markDone(QString id) {
    try {
        QCoro::Task<> completing = completeDueCallback(m_container, id);
        co_await whileAlive(this, std::move(completing));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
        co_return;
    }
    AppToast::success(this, QStringLiteral("Callback cleared."));
}

}  // namespace zelmo
