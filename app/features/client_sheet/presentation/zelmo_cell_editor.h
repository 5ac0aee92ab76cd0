#pragma once

#include "features/client_sheet/data/zelmo_repository.h"
#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"
#include "features/client_sheet/presentation/zelmo_cell_result.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <QTime>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// The dialog that changes one sheet cell, with an editor that suits the column's type: text, number,
// date and time (through the kit's pickers), a drop-down of the column's options, the agent list, or
// a phone number with a hint whether it can be dialled. A number or phone number that does not read
// as one is refused: a note under the field says so, "Save" is disabled and the text stays as typed.
// It writes nothing; the caller stores the answer.
class ZelmoCellEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 380;

    ZelmoCellEditor(state::ProviderContainer& container, ZelmoColumn column, ZelmoRow row, QWidget* parent = nullptr);
    ~ZelmoCellEditor() override;

    // Opens the dialog; the value to store ("Clear" gives null), or none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<ZelmoCellResult>> show(state::ProviderContainer& container, ZelmoColumn column,
                                                            ZelmoRow row, QWidget* parent);
    // Shows the dialog and waits for its answer.
    QCoro::Task<std::optional<ZelmoCellResult>> ask();

    // The value the editor holds now, as "Save" stores it; none while the text is refused.
    std::optional<Json> _save() const;
    QCoro::Task<> _pickDate();
    QCoro::Task<> _pickTime();

    // The editor's parts (those the column's type does not use are null).
    QLineEdit* line() const { return m_line; }
    QPlainTextEdit* textBox() const { return m_textBox; }
    QComboBox* choices() const { return m_choices; }
    QLabel* shown() const { return m_shown; }
    QLabel* hint() const { return m_hint; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* saveButton() const { return m_saveButton; }
    const std::optional<QDate>& chosenDate() const { return m_date; }
    const std::optional<QTime>& chosenTime() const { return m_time; }
    const std::optional<QString>& chosenOption() const { return m_option; }
    void setChosenDate(std::optional<QDate> date);
    void setChosenTime(std::optional<QTime> time);

private:
    void _editor(QVBoxLayout* layout);
    void pickRow(QVBoxLayout* layout, bool date);
    void showChosen();
    void showHint();
    void showAgents(const state::AsyncValue<std::vector<ZelmoRepository::Agent>>& agents);
    void fillChoices(const QList<std::pair<QString, std::optional<QString>>>& items);
    QString text() const;

    state::ProviderContainer& m_container;
    ZelmoColumn m_column;
    ZelmoRow m_row;
    QString m_initialText;
    std::optional<QDate> m_date;
    std::optional<QTime> m_time;
    std::optional<QString> m_option;
    std::optional<ZelmoCellResult> m_result;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_textBox = nullptr;
    QComboBox* m_choices = nullptr;
    QStackedWidget* m_agentPages = nullptr;
    QLabel* m_shown = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_clear;
    QPushButton* m_saveButton;
    state::ProviderSubscription m_agentsSubscription;
};

}  // namespace zelmo
