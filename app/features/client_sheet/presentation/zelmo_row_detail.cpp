/*
 * Shows one row in a modal dialog whose frame, history and scroll area last as long as the dialog,
 * while the title and the top part are rebuilt from m_row and m_columns by redraw(). A field click
 * or colour choice starts a job, _watch() awaits it, and _refresh() then reads the row again and
 * redraws. The dialog can close or be deleted during any of these waits, so they go through
 * whileAlive() and visibility is checked before a toast or redraw. Each redraw ends in
 * fitHeight(), which sizes the dialog to its content.
 */
#include "features/client_sheet/presentation/zelmo_row_detail.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "features/client_sheet/application/zelmo_row_jobs.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_cell_editor.h"
#include "features/client_sheet/presentation/zelmo_row_color_picker.h"
#include "features/client_sheet/presentation/zelmo_row_field_grid.h"
#include "features/client_sheet/presentation/zelmo_row_history.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMargin = 24;
constexpr int kSpacing = 16;
constexpr int kHistoryGap = 18;
constexpr int kChipGap = 16;
constexpr int kMinContentHeight = 160;

}  // namespace

const state::FutureProviderFamily<std::vector<ZelmoRowChange>, QString> ZelmoRowDetail::_historyProvider{
    "zelmoRowHistory", [](state::Ref& ref, QString rowId) -> QCoro::Task<std::vector<ZelmoRowChange>> {
        // The shared pointer lives in the coroutine's frame, so the repository stays alive until
        // the read has ended.
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        QCoro::Task<std::vector<ZelmoRowChange>> read = repository->history(rowId);
        co_return co_await std::move(read);
    }};

// m_history takes its id from m_row, not from the moved-from parameter, so m_row must stay
// declared before m_history. The container and router are kept as references and must outlive the
// dialog.
ZelmoRowDetail::ZelmoRowDetail(state::ProviderContainer& container, routing::Router& router, ZelmoRow row, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_router(router),
      m_row(std::move(row)),
      m_history(new ZelmoRowHistory(container, m_row.id)),
      m_scroll(new QScrollArea),
      m_close(new QPushButton(QStringLiteral("Close"))) {
    setModal(true);
    const QWidget* window = parent ? parent->window() : nullptr;
    const bool narrow = window && window->width() < kNarrowWindow;
    // In a window 700 wide the content gets 700 * 92 / 100 - 2 * 24 = 596; a window of exactly 800
    // already counts as wide. Narrow fields also give up the scroll bar's width, since the
    // horizontal bar is off and anything wider would be cut. Without a parent the wide sizes apply
    // and the height has no real limit.
    m_contentWidth = narrow ? window->width() * 92 / 100 - 2 * kMargin : kContentWidth;
    m_fieldWidth = narrow ? m_contentWidth - m_scroll->verticalScrollBar()->sizeHint().width()
                          : ZelmoRowFieldGrid::kFieldWidth;
    m_maxHeight = window ? window->height() * 92 / 100 : QWIDGETSIZE_MAX;

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(kMargin, kMargin - 4, kMargin, kMargin - 8);
    frame->setSpacing(kSpacing);
    // The dialog always takes its layout's size hint, so the fixed height that fitHeight() gives
    // the scroll area resizes the whole dialog.
    frame->setSizeConstraint(QLayout::SetFixedSize);
    // m_title and m_top are lasting holders in the layouts; redraw() swaps only what is inside
    // them.
    m_title = new QWidget;
    WidgetSlot::layoutOf(m_title);
    frame->addWidget(m_title);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_top = new QWidget;
    WidgetSlot::layoutOf(m_top);
    column->addWidget(m_top);
    column->addSpacing(kHistoryGap);
    column->addWidget(m_history);
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedWidth(m_contentWidth);
    frame->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    frame->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Parts load and change after opening (the history, the fields): the height follows once the
    // content has laid itself out again.
    content->installEventFilter(this);

    // The last list of definitions loaded stays in use while they load again.
    m_columnsSubscription = container.listen(
        zelmoColumnsProvider,
        [this](const state::AsyncValue<std::vector<ZelmoColumn>>& columns) {
            // An equal list rebuilds nothing. An empty first list equals the initial m_columns
            // too, so the redraw() after this subscription is what draws the title and numbers
            // then.
            if (columns.hasValue() && columns.value() != m_columns) {
                m_columns = columns.value();
                m_history->setColumns(m_columns);
                redraw();
            }
        },
        true);
    redraw();
}

// Members are destroyed in reverse order, so the subscription, declared last, goes before the
// columns its callback writes to.
ZelmoRowDetail::~ZelmoRowDetail() = default;

QCoro::Task<> ZelmoRowDetail::show(QWidget* context, state::ProviderContainer& container, routing::Router& router,
                                   ZelmoRow row) {
    // A null context gives a dialog without a parent. The QPointer turns null if the parent window
    // deletes the dialog before it has ended.
    QPointer<ZelmoRowDetail> detail = new ZelmoRowDetail(container, router, std::move(row), context ? context->window() : nullptr);
    detail->open();
    auto finishing = deletedAfter(detail, dialogEnd(detail.data()));
    co_await std::move(finishing);
}

// Replaces m_name, m_lastEdit, m_picker, m_chips and m_fields with new widgets, so a pointer taken
// from a getter is not to be kept across a redraw. The height is fitted last because it measures
// the new parts.
void ZelmoRowDetail::redraw() {
    setWindowTitle(m_row.displayName());
    // The old parts may hold the control whose click led here: they go once that click is over.
    QWidget* title = this->title();
    WidgetSlot::replace(m_title, m_titleContent, title);
    m_titleContent = title;
    QWidget* top = fieldsAndNumbers();
    WidgetSlot::replace(m_top, m_topContent, top);
    m_topContent = top;
    fitHeight();
}

QWidget* ZelmoRowDetail::title() {
    auto* title = new QWidget;
    auto* line = new QHBoxLayout(title);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    m_name = new PlainLabel(m_row.displayName());
    m_name->setFont(Typography::title());
    m_name->setWordWrap(true);
    text->addWidget(m_name);
    // The old label goes with the old title, so the pointer is reset for a row without an edit
    // time.
    m_lastEdit = nullptr;
    if (m_row.updatedAt) {
        const Clock& clock = *m_container.read(uiClockProvider);
        // The relative time is worked out once per redraw and does not advance while the dialog
        // stays open.
        m_lastEdit = new PlainLabel(QStringLiteral("Last edited by ") + m_row.updatedByName.value_or(QStringLiteral("someone")) +
                                    QStringLiteral(" ") + Fmt::relative(m_row.updatedAt, clock));
        m_lastEdit->setFont(Typography::caption());
        Typography::setMuted(m_lastEdit);
        text->addWidget(m_lastEdit);
    }
    line->addLayout(text, 1);
    m_picker = new ZelmoRowColorPicker(m_row.rowColor, [this](const QString& key) { _setColor(key); });
    line->addWidget(m_picker, 0, Qt::AlignTop);
    return title;
}

QWidget* ZelmoRowDetail::fieldsAndNumbers() {
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_chips.clear();
    // A row shows its numbers only when it has a primary one.
    if (m_row.primaryE164) {
        auto* numbers = new QHBoxLayout;
        numbers->setSpacing(kChipGap);
        m_chips << new PhoneNumberChip(m_container, m_router, m_row.primaryE164, {.label = QStringLiteral("Primary")});
        if (m_row.secondaryE164) {
            m_chips << new PhoneNumberChip(m_container, m_router, m_row.secondaryE164, {.label = QStringLiteral("Secondary")});
        }
        for (PhoneNumberChip* chip : m_chips) {
            numbers->addWidget(chip);
        }
        numbers->addStretch(1);
        column->addLayout(numbers);
        column->addSpacing(kSpacing);
    }
    // The task from _editCell() is dropped here: a QCoro task starts when called and runs on
    // without its handle.
    m_fields = new ZelmoRowFieldGrid(m_row, m_columns, m_fieldWidth, [this](const ZelmoColumn& c) { _editCell(c); });
    column->addWidget(m_fields);
    return top;
}

bool ZelmoRowDetail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest) {
        // The filter sees the event before the content does, so measuring waits for the next turn
        // of the event loop. With this as context, the call is dropped if the dialog is gone by
        // then.
        QTimer::singleShot(0, this, &ZelmoRowDetail::fitHeight);
    }
    return QDialog::eventFilter(watched, event);
}

void ZelmoRowDetail::fitHeight() {
    QWidget* body = m_scroll->widget();
    // Measured as if the scroll bar were showing, the width at which wrapped text is tallest.
    const int width = m_contentWidth - m_scroll->verticalScrollBar()->sizeHint().width();
    const int wanted = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    // Two gaps part the title, scroll area and buttons. The margins are 20 above and 16 below,
    // which is 2 * 24 - 12 = 36.
    const int around = m_title->sizeHint().height() + m_close->sizeHint().height() + 2 * kSpacing + 2 * kMargin - 12;
    // With m_maxHeight 552 and 120 around, a content of 300 gets 300 and one of 900 gets 432. With
    // m_maxHeight 184 only 64 would be left, so the inner qMax lifts the upper bound to 160 and
    // keeps it from falling below the lower one.
    m_scroll->setFixedHeight(qBound(kMinContentHeight, wanted, qMax(kMinContentHeight, m_maxHeight - around)));
}

QCoro::Task<> ZelmoRowDetail::_editCell(ZelmoColumn column) {
    // A refresh may replace m_row while the editor is open; the copy makes the job work on the
    // same row the editor was given.
    const ZelmoRow row = m_row;
    QCoro::Task<std::optional<ZelmoCellResult>> editing = ZelmoCellEditor::show(m_container, column, row, this);
    const std::optional<ZelmoCellResult> result = co_await whileAlive(this, std::move(editing));
    if (!result || !isVisible()) {
        co_return;
    }
    QCoro::Task<> writing =
        _watch(startSessionJob<ZelmoCellUpdate>(m_container, ActionReporter(this), std::move(column), row, result->value)->result());
    co_await whileAlive(this, std::move(writing));
}

QCoro::Task<> ZelmoRowDetail::_setColor(QString colorKey) {
    QCoro::Task<> writing =
        _watch(startSessionJob<ZelmoRowColor>(m_container, ActionReporter(this), m_row.id, std::move(colorKey))->result());
    co_await whileAlive(this, std::move(writing));
}

// OwnerGone is caught first and passed on, since the handler below uses the dialog. A co_await
// can't stand in a handler, so a refused edit leaves the catch block and shares the refresh with a
// successful one; other failures return and leave the shown row alone.
QCoro::Task<> ZelmoRowDetail::_watch(QCoro::Task<> job) {
    try {
        co_await whileAlive(this, std::move(job));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!isVisible()) {
            co_return;
        }
        AppToast::error(this, error);
        // The failure says the row was reloaded: show it as stored now.
        if (!ZelmoRepository::isRowChanged(error)) {
            co_return;
        }
    }
    QCoro::Task<> refreshing = _refresh();
    co_await whileAlive(this, std::move(refreshing));
}

QCoro::Task<> ZelmoRowDetail::_refresh() {
    state::ProviderContainer& container = m_container;
    const QString id = m_row.id;
    // Done before the row is read, so the history is marked for reloading even if that read fails
    // or the dialog has closed.
    container.invalidate(_historyProvider(id));
    std::optional<ZelmoRow> stored;
    try {
        const std::shared_ptr<ZelmoRepository> repository = container.read(zelmoRepositoryProvider);
        QCoro::Task<std::optional<ZelmoRow>> reading = repository->row(id);
        stored = co_await whileAlive(this, std::move(reading));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        if (isVisible()) {
            AppToast::error(this, std::current_exception());
        }
        co_return;
    }
    if (stored && isVisible()) {
        m_row = *stored;
        redraw();
    }
}

}  // namespace zelmo
