#pragma once

#include "features/client_sheet/domain/zelmo_row.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// "Find across all days": searches every day of the sheet and lists what it finds; picking a found
// row closes the dialog and hands the row on.
class ZelmoSheetSearchDialog : public QDialog {
    Q_OBJECT
public:
    ZelmoSheetSearchDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Runs the search with the field's text. Every run counts; the last to end decides the list.
    QCoro::Task<> _search();

    // The line under a found row's name: its day, number, status and agent, those present.
    static QString detailOf(const ZelmoRow& row);

    QLineEdit* field() const { return m_field; }
    const std::vector<ZelmoRow>& found() const { return m_found; }
    bool isSearching() const { return m_running; }
    // What the result area shows now.
    QWidget* results() const { return m_results; }

signals:
    void rowOpened(const zelmo::ZelmoRow& row);

private:
    void showResults();
    QWidget* list();

    state::ProviderContainer& m_container;
    QLineEdit* m_field;
    QWidget* m_slot;
    QWidget* m_results = nullptr;
    std::vector<ZelmoRow> m_found;
    bool m_running = false;
    bool m_searched = false;
};

}  // namespace zelmo
