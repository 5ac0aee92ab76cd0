/*
 * Runs a modal dialog that searches for numbers on offer and buys one. The state lives in
 * m_results, m_searching and m_buying; rebuild() derives the buttons and the content of the slot
 * from them. _search() changes that state and calls rebuild() before and after its wait, while
 * _buy() switches the existing buttons itself and closes the dialog on success. Both are
 * coroutines that can outlast the dialog, so each wait goes through whileAlive() and OwnerGone is
 * passed on untouched. show() wraps a whole run and reports whether it ended in a purchase.
 */
#include "features/phone_numbers/presentation/buy_number_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/phone_numbers/application/phone_number_providers.h"
#include "features/phone_numbers/application/phone_number_purchase.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// A fixed content size keeps the dialog from resizing when a prompt gives way to a list. With the
// side margins of 24 each, the dialog is at least 720 + 48 = 768 wide.
constexpr int kContentWidth = 720;
constexpr int kContentHeight = 500;

// Lays out the region, if there is one, followed by a pill for each supported feature. A number
// with voice and SMS but no MMS gets two pills; the stretch at the end keeps them to the left.
QWidget* pillRow(const AvailableNumber& number, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (number.region) {
        auto* region = new PlainLabel(*number.region, row);
        region->setFont(Typography::caption());
        Typography::setMuted(region);
        line->addWidget(region);
    }
    const std::pair<bool, const char*> features[] = {
        {number.supportsVoice, "Voice"}, {number.supportsSms, "SMS"}, {number.supportsMms, "MMS"}};
    for (const auto& [supported, label] : features) {
        if (supported) {
            line->addWidget(new AppPill(QString::fromLatin1(label), AppColors::brand(), {}, true, row));
        }
    }
    line->addStretch(1);
    return row;
}

}  // namespace

BuyNumberDialog::BuyNumberDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_slot(new QWidget) {
    setWindowTitle(QStringLiteral("Search Telnyx inventory"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new PlainLabel(QStringLiteral("Search Telnyx inventory"), this);
    heading->setFont(Typography::title());
    column->addWidget(heading);

    auto* content = new QWidget(this);
    content->setFixedSize(kContentWidth, kContentHeight);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    TextField::Options areaOptions;
    areaOptions.label = QStringLiteral("Area code");
    m_areaCode = new TextField(std::move(areaOptions), content);
    m_areaCode->setFixedWidth(130);
    m_areaCode->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    TextField::Options cityOptions;
    cityOptions.label = QStringLiteral("City");
    cityOptions.hint = QStringLiteral("Optional");
    m_city = new TextField(std::move(cityOptions), content);
    m_type = new AppDropdown(QStringLiteral("Type"), content);
    m_type->setFixedWidth(150);
    m_type->addItem(QStringLiteral("Local"), QStringLiteral("local"));
    m_type->addItem(QStringLiteral("Toll-free"), QStringLiteral("toll_free"));
    m_search = new BusyButton(QStringLiteral("Search"), AppColors::onColor(), content, container.read(uiClockProvider));
    m_search->setObjectName(QStringLiteral("searchNumbers"));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addWidget(m_areaCode, 0, Qt::AlignBottom);
    fields->addWidget(m_city, 1, Qt::AlignBottom);
    fields->addWidget(m_type, 0, Qt::AlignBottom);
    fields->addWidget(m_search, 0, Qt::AlignBottom);
    body->addLayout(fields);
    // The slot starts empty and only needs its layout here; the rebuild() at the end of the
    // constructor puts the first content in.
    WidgetSlot::layoutOf(m_slot);
    body->addWidget(m_slot, 1);
    column->addWidget(content);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    StyleRoles::apply(m_close, StyleRole::Outlined);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a field could
    // then press Close.
    m_close->setAutoDefault(false);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_close);
    column->addLayout(actions);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // m_numberType mirrors the dropdown for _search(). An invalid value falls back to "local", the
    // same value the member starts with.
    connect(m_type, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_numberType = value.isValid() ? value.toString() : QStringLiteral("local");
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. Failures of the search are therefore shown inside _search(), as no caller awaits
    // them.
    connect(m_search, &QPushButton::clicked, this, [this] { _search(); });
    // Comes last because rebuild() uses the search button, the close button and the slot, which
    // must all exist by then.
    rebuild();
}

QCoro::Task<bool> BuyNumberDialog::show(QWidget* context, state::ProviderContainer& container) {
    // A QPointer, because the dialog can be destroyed with its parent during the wait below and
    // would leave a plain pointer dangling.
    QPointer<BuyNumberDialog> dialog = new BuyNumberDialog(container, context);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    const int result = co_await std::move(finishing);
    // Only the accept() in _buy() gives Accepted; the Close button rejects and so yields false.
    co_return result == QDialog::Accepted;
}

void BuyNumberDialog::rebuild() {
    m_search->setBusy(m_searching);
    m_search->setEnabled(!m_searching);
    m_close->setEnabled(!m_buying);
    // These buttons belong to the list about to be replaced, so the pointers are dropped first;
    // _resultsList() fills the list again when there are results.
    m_buyButtons.clear();
    QWidget* content = nullptr;
    const QIcon search = MaterialIcons::icon(u"search", AppColors::brand());
    // No results and empty results differ: none means not searched yet, still searching or failed,
    // and shows the opening prompt, while an empty vector means the search matched nothing.
    if (!m_results || m_searching) {
        content = new EmptyState(search, QStringLiteral("Search for a number"),
                                 QStringLiteral("Filter by area code or city. Searching costs nothing -- you are only "
                                                "charged when you buy."));
    } else if (m_results->empty()) {
        content = new EmptyState(search, QStringLiteral("Nothing available"),
                                 QStringLiteral("No numbers matched. Try a different area code, or widen the search by "
                                                "clearing the city."));
    } else {
        content = _resultsList();
    }
    // m_content still names the old widget here and is null on the first call; it must be updated
    // right after, or the next rebuild() would hand over the wrong one.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

// Requires m_results to hold a value, which rebuild() checks before calling. Also appends to
// m_buyButtons, so that list must be cleared beforehand.
QWidget* BuyNumberDialog::_resultsList() {
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    for (std::size_t n = 0; n < m_results->size(); ++n) {
        const AvailableNumber& number = (*m_results)[n];
        // A divider goes before each row but the first, so three results get two dividers.
        if (n > 0) {
            auto* line = new QFrame(list);
            StyleRoles::apply(line, StyleRole::Divider);
            rows->addWidget(line);
        }
        auto* row = new QWidget(list);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 10, 4, 10);
        layout->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* phone = new PlainLabel(Phone::format(number.phoneNumber), row);
        phone->setFont(Typography::strong());
        texts->addWidget(phone);
        texts->addWidget(pillRow(number, row));
        layout->addLayout(texts, 1);
        if (number.monthlyCost) {
            auto* cost = new PlainLabel(*number.monthlyCost + QStringLiteral("/mo"), row);
            cost->setFont(Typography::caption());
            Typography::setMuted(cost);
            layout->addWidget(cost);
        }
        auto* buy = new QPushButton(QStringLiteral("Buy"), row);
        // A search can finish while a purchase is running. Its rows then start disabled, and
        // _buy() enables them if the purchase fails.
        buy->setEnabled(!m_buying);
        // Captures a copy: `number` refers into m_results, which the next search resets.
        connect(buy, &QPushButton::clicked, this, [this, number] { _buy(number); });
        m_buyButtons.append(buy);
        layout->addWidget(buy);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    return new QuietScrollArea(list, Qt::Vertical);
}

QCoro::Task<> BuyNumberDialog::_search() {
    m_searching = true;
    // Dropping the old results first means that a failed search ends at the opening prompt and not
    // at an outdated list.
    m_results.reset();
    rebuild();
    // The shared pointer stays in the coroutine's frame, which keeps the repository alive until
    // the search has answered.
    const std::shared_ptr<PhoneNumberRepository> repository = m_container.read(phoneNumberRepositoryProvider);
    try {
        QCoro::Task<std::vector<AvailableNumber>> searching =
            repository->search(m_areaCode->text().trimmed(), m_city->text().trimmed(), m_numberType);
        std::vector<AvailableNumber> found = co_await whileAlive(this, std::move(searching));
        m_results = std::move(found);
    } catch (const OwnerGone&) {
        // Leaves before the lines below touch any member, since the dialog they belong to no
        // longer exists.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Reached after success and after a reported failure alike, so the search button comes back
    // either way.
    m_searching = false;
    rebuild();
}

// Takes the number by value, so the coroutine owns it whatever happens to the results or the
// clicked row during the wait.
QCoro::Task<> BuyNumberDialog::_buy(AvailableNumber number) {
    m_buying = true;
    // Switches the buttons in place. A rebuild() would replace the list that holds the button
    // whose click is being handled.
    for (QPushButton* buy : m_buyButtons) {
        buy->setEnabled(false);
    }
    m_close->setEnabled(false);
    try {
        const auto job = startSessionJob<PhoneNumberPurchase>(m_container, ActionReporter(this), std::move(number));
        const QString message = co_await whileAlive(this, job->result());
        // The toast outlives the dialog: it goes to the page below.
        AppToast::success(parentWidget() ? parentWidget() : this, message);
        // Cleared before accept() ends the dialog; the return then skips the re-enabling below,
        // which is meant for a failed purchase.
        m_buying = false;
        accept();
        co_return;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    m_buying = false;
    // Goes through m_buyButtons as it is now, so rows built by a search during the purchase are
    // enabled too. The dialog stays open and another number can be tried.
    for (QPushButton* buy : m_buyButtons) {
        buy->setEnabled(true);
    }
    m_close->setEnabled(true);
}

}  // namespace zelmo
