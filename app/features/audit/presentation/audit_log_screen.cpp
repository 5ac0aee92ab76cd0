/*
 * Connects the audit page's filters, table and detail dialog to the providers. A filter widget
 * writes its value to its notifier; auditEntriesProvider watches those notifiers and reads again,
 * and the subscription made at the end of the constructor shows the result as loading, an error or
 * rows. showEntries fills the table and m_entries together under the same ids, so that openDetail
 * can find the entry behind an activated row. The screen does no filtering itself.
 */
#include "features/audit/presentation/audit_log_screen.h"

#include "core/errors/app_failure.h"
#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "features/audit/presentation/audit_detail_dialog.h"
#include "features/audit/presentation/audit_screen_providers.h"
#include "features/audit/presentation/audit_table_delegate.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zelmo {
namespace {

constexpr int kSearchWidth = 260;
constexpr int kAreaWidth = 200;
// The fixed columns take 130 + 140 + 120 = 390 of this, which leaves at most 370 for "Action" and
// "Who" to share equally.
constexpr int kMinimumTableWidth = 760;

// The order must match the cells built in showEntries, and "Action" must stay first because
// AuditTableDelegate paints column 0 as the action.
QList<DataColumn> columns() {
    return {
        DataColumn(QStringLiteral("Action")).share(3),
        DataColumn(QStringLiteral("Area")).fixedWidth(130),
        DataColumn(QStringLiteral("Who"), CellKind::twoLine).share(3),
        DataColumn(QStringLiteral("From")).fixedWidth(140),
        DataColumn(QStringLiteral("When")).fixedWidth(120),
    };
}

}  // namespace

// Built on the first call and kept for the run, so the returned reference stays valid. Each text
// is both the item shown and the value compared with "entity_type", so a changed spelling would no
// longer match the rows.
const QStringList& AuditLogScreen::areas() {
    static const QStringList list{"booking", "user",       "phone_number", "recording", "call",   "sms",
                                  "attendance", "email", "settings",     "lead",      "contact", "payroll", "routing"};
    return list;
}

// Members are initialised in the order the class declares them, so m_clock is bound before m_table
// receives its address. Each filter widget is given its kept value before its signal is connected;
// restoring the filters on a return to the page therefore does not write them back to the
// notifiers.
AuditLogScreen::AuditLogScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_search(new TextField(TextField::Options::search(QStringLiteral("Search action")))),
      m_area(new AppDropdown(QStringLiteral("Area"))),
      m_sensitive(new FilterChip(QStringLiteral("Sensitive only"))),
      m_table(new DataTable(columns(), nullptr, &m_clock)) {
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    // Invalidating the entries alone reads the list again and leaves the filters as they are.
    connect(refresh, &QPushButton::clicked, this, [this] { m_container.invalidate(audit::auditEntriesProvider); });
    auto* header = new PageHeader(QStringLiteral("Audit Log"),
                                  QStringLiteral("Privileged actions, recorded as they happen"), {refresh});

    auto* filters = new QWidget;
    auto* row = new WrapLayout(12, filters);
    m_search->setFixedWidth(kSearchWidth);
    m_search->setText(container.read(audit::actionSearchProvider));
    connect(m_search->input(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_container.notifier(audit::actionSearchProvider).set(text); });
    row->addWidget(m_search);
    m_area->addItem(QStringLiteral("Everything"));
    for (const QString& area : areas()) {
        m_area->addItem(area, area);
    }
    m_area->setFixedWidth(kAreaWidth);
    const std::optional<QString> area = container.read(audit::areaFilterProvider);
    // An invalid QVariant stands for no area. The handler below turns it back into nullopt, which
    // load() takes as no condition on the area.
    m_area->setCurrentValue(area ? QVariant(*area) : QVariant());
    connect(m_area, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(audit::areaFilterProvider)
            .set(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    row->addWidget(m_area);
    m_sensitive->setChecked(container.read(audit::sensitiveOnlyProvider));
    connect(m_sensitive, &FilterChip::toggled, this,
            [this](bool on) { m_container.notifier(audit::sensitiveOnlyProvider).set(on); });
    row->addWidget(m_sensitive);

    // The delegate reads cells from the table's own model and is a child of the table.
    m_table->setDelegate(new AuditTableDelegate(*m_table->model(), m_table));
    m_table->setMinimumTableWidth(kMinimumTableWidth);
    m_table->setActivatesOnClick(true);
    m_table->setEmptyState(MaterialIcons::icon(u"receipt_long", AppColors::brand()), QStringLiteral("Nothing recorded"),
                           QStringLiteral("Privileged actions appear here as they happen."));
    connect(m_table, &DataTable::rowActivated, this, &AuditLogScreen::openDetail);
    auto* card = new SectionCard(m_table, QMargins(0, 0, 0, 0), std::nullopt, {}, true);

    auto* body = new PageBody({header, filters, card}, false);
    // The card takes the height that the header and filters leave. The cast is unchecked and
    // relies on PageBody's column using a box layout.
    static_cast<QBoxLayout*>(body->column()->layout())->setStretchFactor(card, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // The callback uses this, so the subscription is held as a member and ends with the screen. As
    // the last member declared it is destroyed first, before m_entries.
    m_entriesSubscription = container.listen(
        audit::auditEntriesProvider,
        [this](const state::AsyncValue<std::vector<AuditEntry>>& entries) {
            // Loading is tested first, so a reload shows the loading state whatever else the value
            // holds. The entries are dereferenced once both loading and error are ruled out.
            if (entries.isLoading()) {
                m_table->showLoading();
            } else if (entries.hasError()) {
                m_table->showError(AppFailure::from(entries.error()).message(),
                                   [this] { m_container.invalidate(audit::auditEntriesProvider); });
            } else {
                showEntries(*entries.valueOrNull());
            }
        },
        true);
}

// Replaces the rows and the lookup as a whole. m_entries is keyed by id, so if an id came twice
// the later entry would be the one whose details open.
void AuditLogScreen::showEntries(const std::vector<AuditEntry>& entries) {
    m_entries.clear();
    const CellAction sensitiveMark{QString(), MaterialIcons::icon(u"priority_high", AppColors::warning()),
                                   QStringLiteral("Sensitive action")};
    QList<DataRow> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (const AuditEntry& entry : entries) {
        DataCell action(entry.label());
        action.withIcon(MaterialIcons::icon(entry.icon(), ThemeColors::of(entry.tone())));
        // With a target the tooltip holds the full "label: target", since the cell may cut either
        // short. Without one the cell gets no tooltip.
        if (const std::optional<QString> target = entry.targetName()) {
            action.withSecondary(*target).withToolTip(entry.label() + QStringLiteral(": ") + *target);
        }
        // The delegate takes the presence of an action as the sign of a sensitive entry and paints
        // the first one's icon, so other actions must not be added to this cell.
        if (entry.isSensitive()) {
            action.withActions({sensitiveMark});
        }
        DataCell who(entry.fullName.value_or(QStringLiteral("System")));
        who.withSecondary(entry.email.value_or(QString()));
        DataCell when(Fmt::relative(entry.createdAt, m_clock));
        // The cell reads as a relative time but sorts by the timestamp, because the wording does
        // not sort in time order.
        when.withToolTip(Fmt::dateTime(entry.createdAt)).sortBy(entry.createdAt);
        rows.append(DataRow{entry.id,
                            {action, DataCell(entry.entityType).withColor(AppColors::muted()), who,
                             DataCell(entry.ipAddress.value_or(QStringLiteral("--"))), when}});
        m_entries.insert(entry.id, entry);
    }
    m_table->setRows(std::move(rows));
}

// An id that is no longer among the entries is ignored. The dialog reads the entry in its
// constructor, so a later refresh may replace m_entries while it is open.
void AuditLogScreen::openDetail(const QString& id) {
    const auto entry = m_entries.constFind(id);
    if (entry == m_entries.constEnd()) {
        return;
    }
    auto* dialog = new AuditDetailDialog(*entry, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once instead of waiting for an answer, so the dialog lives on the heap and
    // deletes itself when closed. The signal follows with the dialog already open.
    dialog->open();
    emit detailOpened(dialog);
}

}  // namespace zelmo
