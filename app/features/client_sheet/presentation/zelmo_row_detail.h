#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"
#include "features/client_sheet/domain/zelmo_row_change.h"

#include "state/async_value.h"
#include "state/future_provider.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}

class PhoneNumberChip;
class ZelmoRowColorPicker;
class ZelmoRowFieldGrid;
class ZelmoRowHistory;

// One row of the client sheet with all its fields: its name and last edit, its colour (changed
// here), its numbers as phone chips, every other field (a click edits it through the cell editor)
// and its edit history. After each of its own writes it reloads the grid's rows, the history and its
// copy of the row; a row that can no longer be read stays shown as it was.
class ZelmoRowDetail : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 700;
    // Below this window width the content takes 92 % of the window and each field a whole line.
    static constexpr int kNarrowWindow = 800;

    // A row's latest changes by row id, newest first. Loaded the first time a row is shown and kept
    // for the whole run; only the detail's own writes load it again.
    static const state::FutureProviderFamily<std::vector<ZelmoRowChange>, QString> _historyProvider;

    ZelmoRowDetail(state::ProviderContainer& container, routing::Router& router, ZelmoRow row, QWidget* parent = nullptr);
    ~ZelmoRowDetail() override;

    // Opens the detail over `context`'s window; completes once it has closed.
    static QCoro::Task<> show(QWidget* context, state::ProviderContainer& container, routing::Router& router, ZelmoRow row);

    // Edits one field of the shown row through the cell editor and stores the answer.
    QCoro::Task<> _editCell(ZelmoColumn column);
    // Gives the shown row a palette colour.
    QCoro::Task<> _setColor(QString colorKey);
    // Reloads this row's history and the shown copy of the row (the edit's job reloads the grid's rows).
    QCoro::Task<> _refresh();

    const ZelmoRow& row() const { return m_row; }
    QLabel* titleLabel() const { return m_name; }
    // "Last edited by ..."; none for a row never edited.
    QLabel* lastEditLabel() const { return m_lastEdit; }
    ZelmoRowColorPicker* colorPicker() const { return m_picker; }
    const QList<PhoneNumberChip*>& phoneChips() const { return m_chips; }
    ZelmoRowFieldGrid* fieldGrid() const { return m_fields; }
    ZelmoRowHistory* history() const { return m_history; }
    QPushButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    QWidget* title();
    QWidget* fieldsAndNumbers();
    // Grows the content to what it holds, up to the room the window leaves.
    void fitHeight();
    // Watches an edit's job: a failure is a toast; after the edit, or a refusal saying the row changed
    // meanwhile, the row is shown as stored now.
    QCoro::Task<> _watch(QCoro::Task<> job);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    ZelmoRow m_row;
    std::vector<ZelmoColumn> m_columns;
    int m_contentWidth;
    int m_fieldWidth;
    int m_maxHeight;
    QWidget* m_title = nullptr;
    QWidget* m_titleContent = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_topContent = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_lastEdit = nullptr;
    ZelmoRowColorPicker* m_picker = nullptr;
    QList<PhoneNumberChip*> m_chips;
    ZelmoRowFieldGrid* m_fields = nullptr;
    ZelmoRowHistory* m_history;
    QScrollArea* m_scroll;
    QPushButton* m_close;
    state::ProviderSubscription m_columnsSubscription;
};

}  // namespace zelmo
