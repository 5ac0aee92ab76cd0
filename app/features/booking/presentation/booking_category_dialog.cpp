/*
 * Form for creating or editing one booking category: name, colour and active switch. Whether
 * m_category holds a value decides between the two modes, from the title and button text to the
 * starting values and the id that is saved. The constructor fills the fields and registers _save
 * as the submit action, which collects the fields into one save job and waits for it.
 */
#include "features/booking/presentation/booking_category_dialog.h"

#include "core/notifications/action_reporter.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/booking/application/booking_category_save.h"
#include "features/booking/presentation/booking_category_swatches.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zelmo {
namespace {

TextField::Options nameOptions() {
    TextField::Options options;
    options.label = QStringLiteral("Name");
    options.hint = QStringLiteral("ALOHA");
    // Trims only for the test, so a name of nothing but spaces is refused while the text itself
    // stays as typed.
    options.check = [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) {
            return QStringLiteral("A category needs a name.");
        }
        return std::nullopt;
    };
    return options;
}

QString titleFor(const std::optional<BookingCategory>& category) {
    return category ? QStringLiteral("Edit ") + category->name : QStringLiteral("New Category");
}

}  // namespace

// The base class is initialised first and may still read category; after the move into m_category,
// only m_category holds the value.
BookingCategoryDialog::BookingCategoryDialog(state::ProviderContainer& container, std::optional<BookingCategory> category,
                                             int sortOrder, int windowWidth, QWidget* parent)
    : FormScaffoldDialog(titleFor(category), category ? QStringLiteral("Save") : QStringLiteral("Create"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_category(std::move(category)),
      m_sortOrder(sortOrder),
      m_name(new TextField(nameOptions())),
      m_swatches(new BookingCategorySwatches(m_category ? m_category->color : BookingCategory::defaultColor())),
      m_active(nullptr) {
    // The form is 420 wide where the window allows it, and 92 % of a narrower window.
    setMinimumWidth(0);
    // A window 400 wide gives 400 * 92 / 100 = 368, while one of 1000 gives 920 and is held to
    // 420.
    setFixedWidth(qMin(kWidth, windowWidth * 92 / 100));
    m_name->setMaxLength(FieldLimits::name);
    m_name->setText(m_category ? m_category->name : QString());
    // Names are written in capitals; the keyboard is asked for them, the text is kept as typed.
    m_name->input()->setInputMethodHints(Qt::ImhPreferUppercase);
    addField(m_name);

    auto* caption = new PlainLabel(QStringLiteral("COLOUR"));
    caption->setFont(Typography::overline());
    Typography::setMuted(caption);
    body()->addWidget(caption);
    body()->addWidget(m_swatches);

    auto* active = new SwitchRow(QStringLiteral("Active"),
                                 QStringLiteral("Inactive categories stay on old bookings but cannot be chosen for new ones."));
    // The switch belongs to the row; the pointer is kept so that _save can read its state.
    m_active = active->toggle();
    m_active->setChecked(m_category ? m_category->isActive : true);
    body()->addWidget(active);

    setSubmit([this] { return _save(); });
    setFocusProxy(m_name->input());
    m_name->input()->setFocus();
}

// Reads the fields before the first suspension, so later typing does not alter what is being
// saved. Nothing is caught here, so a failed save leaves as an exception through the returned
// task.
QCoro::Task<> BookingCategoryDialog::_save() {
    BookingCategorySave::Category category{.id = std::nullopt,
                                           .name = m_name->text(),
                                           .color = m_swatches->chosen(),
                                           .isActive = m_active->isChecked(),
                                           .sortOrder = m_sortOrder};
    // An edit keeps its id and place: a category with order 20 stays at 20 even if the dialog was
    // given 50 for a new one.
    if (m_category) {
        category.id = m_category->id;
        category.sortOrder = m_category->sortOrder;
    }
    const auto job = startSessionJob<BookingCategorySave>(m_container, ActionReporter(this), std::move(category));
    co_await whileAlive(this, job->result());
}

}  // namespace zelmo
