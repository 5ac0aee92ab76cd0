#pragma once

#include "features/auth/domain/profile.h"
#include "features/leads/domain/lead_category_choice.h"
#include "features/leads/domain/lead_import_result.h"
#include "features/leads/presentation/lead_import_mapping.h"
#include "features/leads/presentation/lead_import_sheet.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class BusyButton;
class LeadImportMapStep;
class QuietScrollArea;
class LeadImportProgress;
class LeadImportResultStep;
class LeadImportUploadStep;

// Where a supervisor turns a spreadsheet into a lead batch: pick the file, map its columns and
// choose the agents, import, and read the result with its error report. Reading the file, checking
// its phones and preparing the rows run on worker threads; the import itself is the repository's.
// While an import runs nothing closes the dialog.
class LeadImportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 900;
    static constexpr int kContentHeight = 600;

    enum class Step { upload, mapping, result };

    LeadImportDialog(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~LeadImportDialog() override;

    // Opens the dialog over `context`'s window. True after "Done" (an import happened: refresh the
    // lists), false after "Cancel", none when it was closed another way.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, state::ProviderContainer& container);

    Step step() const;
    bool isBusy() const { return m_busy; }
    bool isReading() const { return m_reading; }
    // How the dialog ended, once it has: as show() reports it.
    const std::optional<bool>& outcome() const { return m_outcome; }

    QLabel* title() const { return m_title; }
    LeadImportUploadStep* uploadStep() const { return m_upload; }
    LeadImportMapStep* mapStep() const { return m_map; }
    LeadImportResultStep* resultStep() const { return m_resultStep; }
    LeadImportProgress* progress() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* chooseAnotherButton() const { return m_chooseAnother; }
    BusyButton* importButton() const { return m_import; }
    QPushButton* errorReportButton() const { return m_errorReport; }
    QPushButton* doneButton() const { return m_done; }

    // What the buttons run, for callers that need to await them.
    QCoro::Task<> pickFile();
    QCoro::Task<> commit();
    QCoro::Task<> downloadErrorReport();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The rows without and with a usable phone, as far as the phone column's check is done.
    struct RowCounts {
        qsizetype unusable = 0;
        qsizetype usable = 0;
        bool known = true;
    };

    void finish(bool outcome);
    void adopt(LeadImportSheet sheet);
    void dropSheet();
    void mapField(const QString& fieldKey, int column);
    void toggleAgent(const QString& profileId, bool selected);
    void showAgents(const state::AsyncValue<std::vector<Profile>>& profiles);
    void showCategories(const state::AsyncValue<std::vector<LeadCategoryChoice>>& categories);
    // Starts checking the mapped phone column when no check of it is at hand.
    void checkPhoneColumn();
    QCoro::Task<> checkPhones(std::shared_ptr<const SheetData> data, int column);
    std::shared_ptr<const LeadImportPhones> phoneCheck() const;
    RowCounts rowCounts() const;
    std::vector<QString> assignedAgents() const;
    void render();
    void renderMapping();
    // Says why the import cannot start, and scrolls `part` (what needs the user's hand) into view.
    void refuse(QWidget* part, const QString& message);

    state::ProviderContainer& m_container;

    std::optional<LeadImportSheet> m_sheet;
    // Checks of the current sheet's columns, by column.
    QHash<int, std::shared_ptr<const LeadImportPhones>> m_phoneChecks;
    QList<int> m_checking;
    LeadImportMapping m_mapping;
    std::optional<QString> m_categoryId;
    QStringList m_agents;  // in the order they were chosen
    bool m_roundRobin = false;
    bool m_busy = false;
    bool m_reading = false;
    std::optional<LeadImportResult> m_result;
    std::optional<bool> m_outcome;

    QLabel* m_title;
    QStackedWidget* m_steps;
    LeadImportUploadStep* m_upload;
    LeadImportMapStep* m_map;
    QuietScrollArea* m_mapScroll;
    LeadImportResultStep* m_resultStep;
    LeadImportProgress* m_progress;
    QPushButton* m_cancel;
    QPushButton* m_chooseAnother;
    BusyButton* m_import;
    QPushButton* m_errorReport;
    QPushButton* m_done;

    state::ProviderSubscription m_profilesSubscription;
    state::ProviderSubscription m_categoriesSubscription;
};

}  // namespace zelmo
