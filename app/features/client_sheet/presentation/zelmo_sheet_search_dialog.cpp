/*
 * Searches the whole sheet for a typed text and shows the outcome in one exchangeable area of a
 * fixed-size dialog. Enter in the field or the send button starts a run, which sets the flags,
 * waits for the repository and stores the rows. showResults() rebuilds the area from those flags
 * and rows, so it must be called after each change to them. Clicking a listed row emits rowOpened
 * with that row.
 */
#include "features/client_sheet/presentation/zelmo_sheet_search_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 420;

// Takes a size in pixels and sets it in points at 96 pixels per inch, so 13 becomes 9.75.
QFont sizedFont(qreal pixels) {
    QFont font = Typography::body();
    font.setPointSizeF(pixels * 0.75);
    return font;
}

QWidget* centredNote(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(sizedFont(12.5));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Typography::setTextColor(label, AppColors::muted());
    return label;
}

// A status may be stored as text or as a number. Text is trimmed and counts as none when blank, a
// number is written as in JSON (3 gives "3"), and other kinds, null included, give none.
std::optional<QString> statusTextOf(const Json& value) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    if (value.is_number()) {
        return QString::fromStdString(value.dump());
    }
    return std::nullopt;
}

}  // namespace

ZelmoSheetSearchDialog::ZelmoSheetSearchDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_field(nullptr), m_slot(new QWidget) {
    setWindowTitle(QStringLiteral("Find across all days"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);
    auto* heading = new PlainLabel(QStringLiteral("Find across all days"));
    heading->setFont(Typography::title());
    column->addWidget(heading);
    column->addSpacing(12);

    auto* searchRow = new QHBoxLayout;
    auto* searchField = new TextField(TextField::Options{
        .label = std::nullopt,
        .hint = QStringLiteral("Name, number or email"),
        .leadingIcon = MaterialIcons::icon(u"search", AppColors::muted()),
        .hidden = false,
        .check = {}});
    m_field = searchField->input();
    searchRow->addWidget(searchField, 1);
    auto* go = new QToolButton;
    go->setIcon(MaterialIcons::icon(u"send", AppColors::brand()));
    go->setToolTip(QStringLiteral("Search"));
    go->setAutoRaise(true);
    searchRow->addWidget(go);
    column->addLayout(searchRow);
    column->addSpacing(14);
    WidgetSlot::layoutOf(m_slot);
    column->addWidget(m_slot, 1);

    auto* close = new QPushButton(QStringLiteral("Close"));
    StyleRoles::apply(close, StyleRole::Outlined);
    // Keeps Enter in the search field from also pressing this button, which would close the dialog
    // just as the search starts.
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addSpacing(12);
    column->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QToolButton::clicked, this, [this] { _search(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { _search(); });
    m_field->setFocus();
    // Neither flag is set yet, so this first call puts the introductory note in the area.
    showResults();
}

// Joins the parts in a fixed order: day, number, status, agent. Absent or blank parts are dropped
// together with their separator, so a row with only the status "Open" and the agent "Sam" gives
// "Open  -  Sam", and a row with none of them gives an empty text.
QString ZelmoSheetSearchDialog::detailOf(const ZelmoRow& row) {
    QStringList parts;
    const std::optional<QString> day =
        row.dayDate ? std::optional<QString>(Fmt::date(row.dayDate->startOfDay())) : std::nullopt;
    for (const std::optional<QString>& part :
         {day, row.primaryE164, statusTextOf(row.values.value("status", Json())), row.agentName}) {
        if (part && !part->trimmed().isEmpty()) {
            parts << *part;
        }
    }
    return parts.join(QStringLiteral("  -  "));
}

// Shows the spinner first, then waits for the rows. Runs may overlap, since neither the field nor
// the button is disabled. A failed run shows a toast and leaves m_found as it was, so rows found
// earlier are listed again.
QCoro::Task<> ZelmoSheetSearchDialog::_search() {
    m_running = true;
    m_searched = true;
    showResults();
    // Read before the wait, so typing on while the search runs does not change what this run looks
    // for.
    const QString text = m_field->text();
    try {
        const std::shared_ptr<ZelmoRepository> repository = m_container.read(zelmoRepositoryProvider);
        QCoro::Task<std::vector<ZelmoRow>> searching = repository->searchAll(text);
        std::vector<ZelmoRow> found = co_await whileAlive(this, std::move(searching));
        // Assigned only after the wait has succeeded; until then the earlier rows stay intact
        // behind the spinner.
        m_found = std::move(found);
    } catch (const OwnerGone&) {
        // This handler has to stand before the catch-all. Leaving at once skips the toast, the
        // flag and the redraw below, which all need this dialog to be alive.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // The first search to end clears the flag, as the field stays usable meanwhile.
    m_running = false;
    showResults();
}

// The order of the tests matters: a running search hides everything else, and "Nothing matched."
// may appear only once a search has been started, as m_found is empty before that too.
void ZelmoSheetSearchDialog::showResults() {
    QWidget* content = nullptr;
    if (m_running) {
        content = new QWidget;
        auto* box = new QVBoxLayout(content);
        box->addWidget(new Spinner(24, AppColors::brand(), nullptr, m_container.read(uiClockProvider)), 0, Qt::AlignCenter);
    } else if (!m_searched) {
        content = centredNote(QStringLiteral("Search the whole sheet, not just the open day."));
    } else if (m_found.empty()) {
        content = centredNote(QStringLiteral("Nothing matched."));
    } else {
        content = list();
    }
    // m_results still names the widget shown so far, so it is passed on here before the next line
    // makes it point to the new one.
    WidgetSlot::replace(m_slot, m_results, content);
    m_results = content;
}

// Builds one flat button per found row, with the name above, the detail line below and an icon at
// the right, inside a vertical scroll area. It is called only when there are rows, and a divider
// goes before each row but the first.
QWidget* ZelmoSheetSearchDialog::list() {
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t n = 0; n < m_found.size(); ++n) {
        const ZelmoRow& row = m_found[n];
        if (n > 0) {
            auto* divider = new QFrame;
            StyleRoles::apply(divider, StyleRole::Divider);
            column->addWidget(divider);
        }
        auto* line = new QPushButton;
        line->setFlat(true);
        line->setProperty("rowId", row.id);
        line->setCursor(Qt::PointingHandCursor);
        line->setMinimumHeight(44);
        auto* box = new QHBoxLayout(line);
        box->setContentsMargins(8, 4, 8, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new ElidedLabel(row.displayName());
        name->setFont(sizedFont(13));
        texts->addWidget(name);
        const QString detail = detailOf(row);
        // Without any detail the second label is left out, so no empty line is kept under the
        // name.
        if (!detail.isEmpty()) {
            auto* under = new ElidedLabel(detail);
            under->setFont(sizedFont(11.5));
            Typography::setTextColor(under, AppColors::muted());
            texts->addWidget(under);
        }
        box->addLayout(texts, 1);
        auto* open = new PlainLabel;
        open->setPixmap(MaterialIcons::icon(u"send", AppColors::muted()).pixmap(16, 16));
        box->addWidget(open);
        line->setMinimumHeight(line->sizeHint().height());
        // The row is captured as a copy. `row` refers into m_found, which the next successful
        // search replaces.
        connect(line, &QPushButton::clicked, this, [this, row] { emit rowOpened(row); });
        column->addWidget(line);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    column->addStretch(1);
    return new QuietScrollArea(lines, Qt::Vertical);
}

}  // namespace zelmo
