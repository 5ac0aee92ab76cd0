/*
 * Builds a modal dialog from a balance and a list of charges handed to it, and never reloads
 * either. The constructor lays everything out once, in a compact or a wide form chosen from the
 * window's size, and the charges are then added page by page on request. The buttons that lead to
 * the portal start coroutines which wait for the launcher through whileAlive, since the dialog may
 * be closed in the meantime. The amount typed here only gates the opening of the payment page and
 * is not passed on to it.
 */
#include "features/telnyx_settings/presentation/balance_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/telnyx_settings/application/telnyx_portal.h"
#include "shared/providers/url_launcher_provider.h"
#include "features/telnyx_settings/domain/decimal_text.h"
#include "features/telnyx_settings/presentation/payment_history_dialog.h"
#include "features/telnyx_settings/presentation/widgets/dollar_prefix.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kWideWidth = 620;
constexpr int kHistoryHeight = 260;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    StyleRoles::apply(line, StyleRole::Divider);
    return line;
}

PlainLabel* bold(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::strong());
    return label;
}

// A kind other than "sms" and "call" takes the tag glyph, so "number" gets it and so does a value
// not known here.
QIcon kindIcon(const QString& kind) {
    const char16_t* glyph = kind == QLatin1String("sms") ? u"sms" : kind == QLatin1String("call") ? u"phone" : u"tag";
    return MaterialIcons::icon(glyph, AppColors::muted());
}

// Reports each failure it knows of as false, so callers need no error handling of their own for a
// missing launcher, an unusable address or a std::exception. The url is taken by value because the
// coroutine can still be running after the caller's argument is gone.
QCoro::Task<bool> launch(UrlLauncherClient* launcher, QUrl url) {
    if (!launcher || !url.isValid() || url.host().isEmpty()) {
        co_return false;
    }
    try {
        QCoro::Task<bool> launching = launcher->launch(url);
        co_return co_await std::move(launching);
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace

BalanceDialog::BalanceDialog(state::ProviderContainer& container, TelnyxBalance balance, std::vector<BillingEntry> history,
                             QWidget* parent)
    : QDialog(parent), m_container(container) {
    const QWidget* window = parent ? parent->window() : nullptr;
    // Without a parent there is no window to measure, and 1280 by 800 stands in for it, which
    // gives the wide layout.
    const QSize area = window ? window->size() : QSize(1280, 800);
    m_compact = area.width() < kCompactBelow;
    setWindowTitle(QStringLiteral("Balance and usage"));
    setModal(true);
    // In a window 500 wide the compact dialog is 500 - 72 = 428 wide. The floor of 200 takes over
    // for windows narrower than 272.
    setFixedWidth(m_compact ? qMax(area.width() - 72, 200) : kWideWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new IconView(MaterialIcons::icon(u"account_balance_wallet"), AppColors::brand(), 22, this));
    auto* title = new ElidedLabel(QStringLiteral("Balance and usage"), 1, this);
    title->setFont(Typography::title());
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 4, 0);
    body->setSpacing(10);
    // The leading space is part of the suffix, so "12.50" with "USD" reads "12.50 USD" in the
    // three rows below.
    const QString currency = QLatin1Char(' ') + balance.currency;
    body->addWidget(_balanceRow(QStringLiteral("Available credit"), balance.availableCredit() + currency));
    body->addWidget(_balanceRow(QStringLiteral("Current balance"), balance.balance + currency));
    body->addWidget(_balanceRow(QStringLiteral("Credit limit"), balance.creditLimit + currency));

    // Made before the branch because both layouts place the same button and the same note, only in
    // a different arrangement.
    m_change = new QPushButton(QStringLiteral("Change"), content);
    m_change->setFlat(true);
    m_change->setObjectName(QStringLiteral("changePayment"));
    auto* managed = new PlainLabel(QStringLiteral("Managed securely by Telnyx"), content);
    Typography::setMuted(managed);
    auto* payment = new QWidget(content);
    if (m_compact) {
        auto* stack = new QVBoxLayout(payment);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(new PlainLabel(QStringLiteral("Payment method"), payment));
        auto* line = new QHBoxLayout;
        line->addWidget(managed, 1);
        line->addWidget(m_change);
        stack->addLayout(line);
    } else {
        auto* line = new QHBoxLayout(payment);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new PlainLabel(QStringLiteral("Payment method"), payment), 1);
        line->addWidget(managed);
        line->addWidget(m_change);
    }
    body->addWidget(payment);

    body->addWidget(bold(QStringLiteral("Add balance"), content));
    TextField::Options amountOptions;
    amountOptions.label = QStringLiteral("Amount (minimum $5)");
    amountOptions.leadingIcon = DollarPrefix::icon();
    m_amount = new TextField(std::move(amountOptions), content);
    m_amount->setText(QStringLiteral("5"));
    m_amount->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_add = new BusyButton(QStringLiteral("Add in Telnyx"), AppColors::onColor(), content);
    m_add->setObjectName(QStringLiteral("addInTelnyx"));
    auto* adding = new QBoxLayout(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    adding->setSpacing(10);
    adding->addWidget(m_amount, 1);
    // In the wide row the button sits at the bottom, next to the taller field. In the compact
    // column it gets no alignment, which lets it fill the width.
    adding->addWidget(m_add, 0, m_compact ? Qt::Alignment() : Qt::AlignBottom);
    body->addLayout(adding);
    auto* security = new PlainLabel(
        QStringLiteral("For security, payment details and the final charge are handled in the Telnyx Mission Control Portal."),
        content);
    security->setWordWrap(true);
    security->setFont(Typography::caption());
    Typography::setMuted(security);
    body->addWidget(security);
    body->addWidget(divider(content));

    m_history = new QPushButton(MaterialIcons::icon(u"open_in_new", AppColors::brand()),
                                QStringLiteral("View payment history"), content);
    m_history->setFlat(true);
    m_history->setObjectName(QStringLiteral("paymentHistory"));
    auto* historyHeading = new QBoxLayout(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    historyHeading->addWidget(bold(QStringLiteral("History"), content), 1);
    historyHeading->addWidget(m_history, 0, Qt::AlignLeft);
    body->addLayout(historyHeading);
    body->addWidget(historyList(history));
    body->addStretch(1);

    auto* scroll = new QuietScrollArea(content, Qt::Vertical, this);
    const int reserve = m_compact ? 190 : 220;
    // The reserve is the height kept for the window's margins, the heading and the Close button. A
    // wide window 800 high gives 800 - 220 = 580, one 900 high would give 680 and is held to 620,
    // and a very low one still gets 180.
    scroll->setFixedHeight(qBound(180, area.height() - reserve, 620));
    column->addWidget(scroll, 1);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    StyleRoles::apply(m_close, StyleRole::Outlined);
    // Push buttons in a QDialog are autoDefault unless told otherwise, which would let Enter
    // pressed elsewhere in the dialog trigger Close.
    m_close->setAutoDefault(false);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_close);
    column->addLayout(actions);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped on purpose of the signature: a slot cannot await. A QCoro task
    // starts at once and runs on after its handle is gone, so the work still completes.
    connect(m_add, &QPushButton::clicked, this, [this] { _openBilling(); });
    // Takes the same path as the Add button, the check of the amount included.
    connect(m_change, &QPushButton::clicked, this, [this] { _openBilling(); });
    connect(m_history, &QPushButton::clicked, this, [this] { _openPaymentHistory(); });
}

QWidget* BalanceDialog::_balanceRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new PlainLabel(label, row), 1);
    line->addWidget(bold(value, row));
    return row;
}

// Returns either a plain note or a scrolling list. With no charges the list's members stay null,
// so showMoreHistory may be called only when there was at least one charge.
QWidget* BalanceDialog::historyList(const std::vector<BillingEntry>& history) {
    if (history.empty()) {
        auto* none = new PlainLabel(QStringLiteral("No number, SMS, or call charges have been recorded yet."));
        none->setObjectName(QStringLiteral("noCharges"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setContentsMargins(0, 16, 0, 16);
        Typography::setMuted(none);
        return none;
    }
    // Kept as a copy because later pages are built from it long after the constructor's argument
    // is gone.
    m_historyEntries = history;
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("chargeRows"));
    m_historyRows = new QVBoxLayout(rows);
    m_historyRows->setContentsMargins(0, 0, 8, 0);
    m_historyRows->setSpacing(0);
    // The button has to be in the layout before the first page is added, since showMoreHistory
    // finds its insertion point by looking for it.
    m_moreHistory = new QPushButton(rows);
    m_moreHistory->setFlat(true);
    m_moreHistory->setObjectName(QStringLiteral("moreCharges"));
    connect(m_moreHistory, &QPushButton::clicked, this, &BalanceDialog::showMoreHistory);
    m_historyRows->addWidget(m_moreHistory, 0, Qt::AlignHCenter);
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // fixed height.
    m_historyRows->addStretch(1);
    showMoreHistory();
    auto* scroll = new QuietScrollArea(rows, Qt::Vertical);
    scroll->setFixedHeight(kHistoryHeight);
    return scroll;
}

// Builds the widgets of one further page only, which keeps a long history from being laid out at
// once. With 400 charges and a page of 150, the calls end at 150, 300 and 400 rows, leaving 250,
// 100 and 0 on the button.
void BalanceDialog::showMoreHistory() {
    QWidget* rows = m_moreHistory->parentWidget();
    const std::size_t until = std::min(m_historyEntries.size(), m_historyShown + std::size_t(kHistoryPage));
    // The member itself is the counter, so the next call goes on where this one stopped and no
    // charge is added twice.
    for (; m_historyShown < until; ++m_historyShown) {
        const BillingEntry& entry = m_historyEntries[m_historyShown];
        // Each row goes in above the "Show more" button.
        int at = m_historyRows->indexOf(m_moreHistory);
        if (m_historyShown > 0) {
            // Each row but the very first has a line above it, also where a new page begins.
            // Moving the index on puts the row below its line and still above the button.
            m_historyRows->insertWidget(at++, divider(rows));
        }
        auto* row = new QWidget(rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        line->addWidget(new IconView(kindIcon(entry.kind), AppColors::muted(), 20, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ElidedLabel(entry.description, 1, row));
        auto* when = new PlainLabel(Fmt::dateTime(entry.occurredAt), row);
        when->setFont(Typography::caption());
        Typography::setMuted(when);
        texts->addWidget(when);
        line->addLayout(texts, 1);
        // The minus is text in front of the formatted amount, which marks the charge as money
        // spent without changing the sign of the stored value.
        auto* amount = bold(QStringLiteral("-") + Fmt::money(entry.amount), row);
        Typography::setTextColor(amount, AppColors::danger());
        line->addWidget(amount);
        m_historyRows->insertWidget(at, row);
    }
    const std::size_t left = m_historyEntries.size() - m_historyShown;
    // When nothing is left the button is hidden but stays in the layout.
    m_moreHistory->setVisible(left > 0);
    m_moreHistory->setText(QStringLiteral("Show more (%1 not shown)").arg(qulonglong(left)));
}

// Covers both buttons that start _openBilling, so a second launch cannot begin from either while
// one is under way. The payment history button is left alone.
void BalanceDialog::setOpening(bool opening) {
    m_add->setBusy(opening);
    m_add->setEnabled(!opening);
    m_change->setEnabled(!opening);
}

QCoro::Task<> BalanceDialog::_openBilling() {
    const std::optional<double> amount = DecimalText::parse(m_amount->text());
    // Text that is no plain number and a number below 5 get the same answer: "abc" and "4.99" are
    // refused, "5" passes.
    if (!amount || *amount < kMinimumAmount) {
        AppToast::warning(this, QStringLiteral("The minimum amount is $5.00."));
        co_return;
    }
    setOpening(true);
    QCoro::Task<bool> launching = launch(m_container.read(urlLauncherProvider), TelnyxPortal::paymentPage());
    const bool opened = co_await whileAlive(this, std::move(launching));
    // Reached whether or not the page opened, because launch turns its failures into false.
    // Without it both buttons would stay disabled.
    setOpening(false);
    if (!opened) {
        AppToast::warning(this, QStringLiteral("Could not open the Telnyx billing portal."));
    }
}

QCoro::Task<> BalanceDialog::_openPaymentHistory() {
    // The confirmation is a child of this dialog and can be destroyed during the wait. The
    // QPointer then reads as null, which the check before deleteLater relies on.
    QPointer<PaymentHistoryDialog> confirm = new PaymentHistoryDialog(this);
    QCoro::Task<bool> asking = confirm->ask();
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (confirm) {
        // Done for both answers, since a closed dialog would otherwise live on as a child until
        // this one goes.
        confirm->deleteLater();
    }
    if (!confirmed) {
        co_return;
    }
    QCoro::Task<bool> launching = launch(m_container.read(urlLauncherProvider), TelnyxPortal::paymentHistoryPage());
    co_await whileAlive(this, std::move(launching));
}

}  // namespace zelmo
