/*
 * Listens to the recent calls, keeps the latest result and draws it as one of three pages: a
 * spinner, a message or the scrolling list. New results and a change of the missed-only filter
 * both end in render, which empties the list and builds it again from the kept result. Each row
 * holds its own copy of its call and hands it to the tap handler.
 */
#include "features/softphone/presentation/widgets/mobile_recent_calls_list.h"

#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/mobile_recent_calls_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Room under the last row, so the round dial-pad button never covers it.
constexpr int kFabClearance = 88;
constexpr int kIconSize = 22;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The colour is written with its alpha, as the plain name would drop the 0.35 and give a solid
    // line.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(AppColors::withOpacity(AppColors::inactive(), 0.35).name(QColor::HexArgb)));
    return line;
}

}  // namespace

MobileRecentCallsList::MobileRecentCallsList(state::ProviderContainer& container, TapHandler onTap, QWidget* parent)
    : QWidget(parent), m_container(container), m_onTap(std::move(onTap)) {
    // Shows one page at a time; render picks which.
    m_pages = new QStackedLayout(this);

    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new Spinner(28, AppColors::brand(), m_loading, container.read(uiClockProvider)), 0,
                             Qt::AlignCenter);
    m_pages->addWidget(m_loading);

    m_message = new PlainLabel(QString(), this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    Typography::setMuted(m_message);
    m_pages->addWidget(m_message);

    // m_list->parentWidget() returns this widget later on, which is how rows and dividers get
    // their parent.
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, kFabClearance);
    m_list->setSpacing(0);
    m_listPage = new QuietScrollArea(content, Qt::Vertical, this);
    m_pages->addWidget(m_listPage);

    // Comes last because render uses the pages and the list made above.
    m_subscription = m_container.listen(
        detail::mobileRecentCallsProvider,
        [this](const state::AsyncValue<std::vector<CallLog>>& calls) {
            m_calls = calls;
            render();
        },
        true);
}

MobileRecentCallsList::~MobileRecentCallsList() = default;

// Filters the calls already held, without asking for them again.
void MobileRecentCallsList::setMissedOnly(bool missedOnly) {
    m_missedOnly = missedOnly;
    render();
}

// Only inbound calls count: a busy inbound call is missed, while an outbound one that met a busy
// line is not.
bool MobileRecentCallsList::isMissed(const CallLog& call) {
    switch (call.status) {
    case CallStatus::noAnswer:
    case CallStatus::busy:
    case CallStatus::canceled:
    case CallStatus::failed:
    case CallStatus::rejected:
        return call.isInbound();
    default:
        return false;
    }
}

// A completed call shows its direction, such as "Incoming", before the number. Any other call
// shows its status label instead, whichever way it went.
QString MobileRecentCallsList::subtitle(const CallLog& call) {
    const QString kind = call.status != CallStatus::completed ? call.status.label()
                         : call.isInbound()                    ? QStringLiteral("Incoming")
                                                               : QStringLiteral("Outgoing");
    return kind + QStringLiteral("  \u00B7  ") + Phone::format(call.otherNumber());
}

void MobileRecentCallsList::render() {
    // Later, not now: a row's own tap may have led here (the dial pad's event loop runs meanwhile).
    m_rows.clear();
    // takeAt hands over the layout item, which is deleted here apart from its widget. The closing
    // stretch is an item without a widget and goes too, so stretches do not pile up over repeated
    // renders.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Loading and error are handled before value() is read, and both leave the list empty.
    if (m_calls.isLoading()) {
        m_pages->setCurrentWidget(m_loading);
        return;
    }
    if (m_calls.hasError()) {
        m_message->setText(QStringLiteral("Call history is unavailable."));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    for (const CallLog& call : m_calls.value()) {
        if (m_missedOnly && !isMissed(call)) {
            continue;
        }
        // Tests the rows made so far, not the position in the calls, so skipped calls leave no
        // stray divider. With the filter on, missed, answered, missed gives row, divider, row.
        if (!m_rows.isEmpty()) {
            m_list->addWidget(divider(m_list->parentWidget()));
        }
        m_rows.append(makeRow(call));
        m_list->addWidget(m_rows.last());
    }
    // Covers both an empty history and a filter that let nothing through, told apart by the text.
    if (m_rows.isEmpty()) {
        m_message->setText(m_missedOnly ? QStringLiteral("No missed calls") : QStringLiteral("No recent calls"));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    // Takes up the spare height, so a few rows stay together at the top.
    m_list->addStretch(1);
    m_pages->setCurrentWidget(m_listPage);
}

// A row is one flat button with labels laid out inside it, so the whole area reacts as a single
// target. The button has no text of its own, hence the accessible name.
QAbstractButton* MobileRecentCallsList::makeRow(const CallLog& call) {
    const bool missed = isMissed(call);
    auto* row = new QPushButton(m_list->parentWidget());
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setAccessibleName(call.displayName());
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"
                                      "QPushButton:hover { background: %1; }")
                           .arg(AppColors::withOpacity(AppColors::brand(), 0.06).name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 4, 10);
    layout->setSpacing(12);

    // Missed wins over direction, as a missed call is inbound too and would otherwise get the
    // received arrow.
    const auto glyph = missed           ? u"phone_missed"
                       : call.isInbound() ? u"call_received"
                                          : u"call_made";
    auto* icon = new QLabel(row);
    icon->setPixmap(MaterialIcons::icon(glyph, missed ? AppColors::danger() : AppColors::muted())
                        .pixmap(kIconSize, kIconSize));
    layout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(call.displayName(), 1, row);
    title->setFont(Typography::strong());
    if (missed) {
        Typography::setTextColor(title, AppColors::danger());
    }
    auto* subtitle = new PlainLabel(MobileRecentCallsList::subtitle(call), row);
    subtitle->setFont(Typography::caption());
    Typography::setMuted(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    // Worked out once here, so the age stays as it is until the next render.
    auto* age = new PlainLabel(Fmt::relative(call.startedAt, *m_container.read(uiClockProvider)), row);
    age->setFont(Typography::caption());
    Typography::setMuted(age);
    layout->addWidget(age);

    for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle),
                           static_cast<QWidget*>(age)}) {
        // Lets the mouse through to the button; otherwise the labels could take the hover and
        // clicks meant for the row.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A push button sizes itself by its own text and icon and ignores a layout inside it, so the
    // height is taken from the layout once all the children are in.
    row->setMinimumHeight(layout->sizeHint().height());
    // The call is captured by value, since m_calls may be replaced while the row still exists.
    connect(row, &QPushButton::clicked, this, [this, call] { m_onTap(call); });
    return row;
}

}  // namespace zelmo
