/*
 * Leads one spreadsheet through upload, mapping and result inside a modal dialog. The step is not
 * stored but follows from m_sheet and m_result: handlers change the state, then call render() or
 * renderMapping() to bring the widgets in line. Reading, phone checks, importing and saving the
 * report are coroutines that wait through whileAlive(); when OwnerGone comes out of it they leave
 * at once, without touching members. m_busy and m_reading keep a second run from starting
 * meanwhile, and m_busy also blocks the ways of closing.
 */
#include "features/leads/presentation/lead_import_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/export/file_exporter.h"
#include "features/attendance/application/monitored_users_provider.h"
#include "features/leads/application/lead_import_categories_provider.h"
#include "features/leads/application/lead_sheet_import.h"
#include "features/leads/data/lead_error_report.h"
#include "features/leads/presentation/lead_import_agent_picker.h"
#include "features/leads/presentation/lead_import_field.h"
#include "features/leads/presentation/lead_import_map_step.h"
#include "features/leads/presentation/lead_import_mapping_panel.h"
#include "features/leads/presentation/lead_import_preview.h"
#include "features/leads/presentation/lead_import_progress.h"
#include "features/leads/presentation/lead_import_result_step.h"
#include "features/leads/presentation/lead_import_rows.h"
#include "features/leads/presentation/lead_import_upload_step.h"
#include "shared/providers/file_picker_provider.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/url_launcher_provider.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/export_notice.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

namespace {

QPushButton* outlined(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    StyleRoles::apply(button, StyleRole::Outlined);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would press the one with the
    // focus instead of Import.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

LeadImportDialog::LeadImportDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_title(new PlainLabel({}, this)),
      m_steps(new QStackedWidget(this)),
      m_upload(new LeadImportUploadStep),
      m_map(new LeadImportMapStep),
      m_mapScroll(new QuietScrollArea(m_map, Qt::Vertical)),
      m_resultStep(new LeadImportResultStep),
      m_progress(new LeadImportProgress(this)),
      m_cancel(outlined(QStringLiteral("Cancel"), this)),
      m_chooseAnother(outlined(QStringLiteral("Choose another file"), this)),
      m_import(new BusyButton(QStringLiteral("Import"), palette().color(QPalette::HighlightedText), this,
                              container.read(uiClockProvider))),
      m_errorReport(outlined(QStringLiteral("Error report"), this)),
      m_done(new QPushButton(QStringLiteral("Done"), this)) {
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    // The dialog is as large as its fixed content area and no larger, whatever the step.
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_title->setFont(Typography::title());
    column->addWidget(m_title);

    m_steps->setFixedSize(kContentWidth, kContentHeight);
    // The pages go in in the order of the Step values, because render() uses the step's number as
    // the page index.
    m_steps->addWidget(m_upload);
    m_steps->addWidget(m_mapScroll);
    m_steps->addWidget(m_resultStep);
    column->addWidget(m_steps);
    column->addWidget(m_progress);

    m_errorReport->setIcon(MaterialIcons::icon(u"download", palette().color(QPalette::ButtonText)));
    m_import->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_errorReport);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_chooseAnother);
    buttons->addWidget(m_import);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    // The task returned by a coroutine is dropped here and in the handlers below: a QCoro task
    // starts at once and runs on without its handle.
    connect(m_upload, &LeadImportUploadStep::chooseRequested, this, [this] { pickFile(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_chooseAnother, &QPushButton::clicked, this, [this] { dropSheet(); });
    connect(m_import, &QPushButton::clicked, this, [this] { commit(); });
    connect(m_errorReport, &QPushButton::clicked, this, [this] { downloadErrorReport(); });
    connect(m_done, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_map, &LeadImportMapStep::categoryChosen, this,
            [this](const std::optional<QString>& categoryId) { m_categoryId = categoryId; });
    connect(m_map->agents(), &LeadImportAgentPicker::agentToggled, this, &LeadImportDialog::toggleAgent);
    connect(m_map->agents(), &LeadImportAgentPicker::roundRobinToggled, this, [this](bool on) {
        // The switch counts only with two or more agents. renderMapping() then writes the accepted
        // value back to the switch.
        m_roundRobin = on && m_agents.size() >= 2;
        renderMapping();
    });
    connect(m_map->mapping(), &LeadImportMappingPanel::fieldMapped, this, &LeadImportDialog::mapField);
    connect(m_map->mapping(), &LeadImportMappingPanel::extraToggled, this, [this](int column, bool kept) {
        m_mapping.setExtra(column, kept);
        renderMapping();
    });

    // Both lists are listened to after the widgets exist, since the callbacks write straight into
    // the map step.
    m_profilesSubscription = container.listen(
        monitoredUsersProvider, [this](const state::AsyncValue<std::vector<Profile>>& profiles) { showAgents(profiles); },
        true);
    m_categoriesSubscription = container.listen(
        leadImportCategoriesProvider,
        [this](const state::AsyncValue<std::vector<LeadCategoryChoice>>& categories) { showCategories(categories); }, true);
    render();
}

LeadImportDialog::~LeadImportDialog() = default;

QCoro::Task<std::optional<bool>> LeadImportDialog::show(QWidget* context, state::ProviderContainer& container) {
    // Deleted here once finished, not on close: a dialog deleted on close is gone before the queued
    // "finished" reaches this coroutine, which would then never resume.
    const QPointer<LeadImportDialog> dialog = new LeadImportDialog(container, context ? context->window() : nullptr);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
    // The dialog can be destroyed during the wait, for instance together with its parent window;
    // the QPointer is null then and there is no outcome to read.
    if (!dialog) {
        co_return std::nullopt;
    }
    // outcome() returns a reference into the dialog, so the value is copied out while the dialog
    // is still there.
    const std::optional<bool> outcome = dialog->outcome();
    co_return outcome;
}

// The result is tested first because m_sheet stays set after an import. With neither set, the
// dialog is at the upload step.
LeadImportDialog::Step LeadImportDialog::step() const {
    if (m_result) {
        return Step::result;
    }
    return m_sheet ? Step::mapping : Step::upload;
}

void LeadImportDialog::reject() {
    // An import under way cannot be abandoned halfway: its result is what tells what was written.
    if (!m_busy) {
        QDialog::reject();
    }
}

void LeadImportDialog::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Records the answer before closing, so that it is in place when show() resumes. Cancel calls
// QDialog::reject() directly, as m_busy is already tested here. Escape comes in through reject()
// instead and leaves m_outcome empty, which is how show() tells it from Cancel.
void LeadImportDialog::finish(bool outcome) {
    if (m_busy) {
        return;
    }
    m_outcome = outcome;
    if (outcome) {
        accept();
    } else {
        QDialog::reject();
    }
}

// Does nothing while a sheet is loaded; dropSheet() has to come first. A cancelled file choice and
// a missing picker both end quietly, before any state has changed.
QCoro::Task<> LeadImportDialog::pickFile() {
    if (m_busy || m_reading || m_sheet) {
        co_return;
    }
    const std::shared_ptr<FilePicker> picker = m_container.read(filePickerProvider);
    const std::optional<QString> path =
        picker ? picker->pickFile(QStringLiteral("Choose a lead list"), {QStringLiteral("xlsx"), QStringLiteral("xls"),
                                                                         QStringLiteral("csv")})
               : std::nullopt;
    if (!path) {
        co_return;
    }
    m_reading = true;
    m_progress->showReading(QFileInfo(*path).fileName());
    render();
    std::optional<LeadImportSheet> sheet;
    // The failure is kept until m_reading is cleared and the progress hidden, so that success and
    // failure share that clean-up. An empty sheet without a failure just leaves the upload step
    // showing.
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<LeadImportSheet>> loading = LeadImportSheet::load(*path);
        sheet = co_await whileAlive(this, std::move(loading));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    m_reading = false;
    m_progress->hide();
    if (failure) {
        AppToast::error(this, failure);
    } else if (sheet) {
        adopt(std::move(*sheet));
    }
    render();
}

// Makes a freshly read sheet the current one. Checks of the previous sheet go first, because they
// are filed by column number alone and would otherwise pass for checks of the new one. The sheet
// is moved into m_sheet last, since the lines before still read from it.
void LeadImportDialog::adopt(LeadImportSheet sheet) {
    m_phoneChecks.clear();
    m_checking.clear();
    // The check that came with the sheet is filed under its own column, so mapping the phone to
    // that column later starts no new check.
    m_phoneChecks.insert(sheet.phones->column, sheet.phones);
    m_mapping = sheet.guessed;
    // The file's name is only a suggestion for an empty field; a name already typed survives a
    // change of file.
    if (m_map->batchName()->text().trimmed().isEmpty()) {
        m_map->batchName()->setText(LeadImportSheet::batchNameOf(sheet.fileName));
    }
    m_map->mapping()->setHeaders(sheet.data->headers);
    m_sheet = std::move(sheet);
}

// Goes back to the upload step but keeps the agents, the category and the batch name for the next
// file. A phone check still running finds its sheet gone and discards its result.
void LeadImportDialog::dropSheet() {
    if (m_busy) {
        return;
    }
    m_sheet.reset();
    m_phoneChecks.clear();
    m_checking.clear();
    render();
}

void LeadImportDialog::mapField(const QString& fieldKey, int column) {
    m_mapping.setColumn(fieldKey, column);
    if (fieldKey == LeadField::phoneKey()) {
        // Started before render(), which shows Import disabled until the counts for the new column
        // are known.
        checkPhoneColumn();
    }
    render();
}

void LeadImportDialog::toggleAgent(const QString& profileId, bool selected) {
    // Removing first keeps an id from being listed twice and moves an agent chosen again to the
    // end. With A and B chosen, unticking and reticking A gives B, A, so B is now the one who gets
    // the whole batch when round-robin is off.
    m_agents.removeAll(profileId);
    if (selected) {
        m_agents.append(profileId);
    }
    if (m_agents.size() < 2) {
        // Switched off for good, not just hidden: choosing a second agent again does not bring it
        // back.
        m_roundRobin = false;
    }
    renderMapping();
}

void LeadImportDialog::showAgents(const state::AsyncValue<std::vector<Profile>>& profiles) {
    m_map->agents()->setProfiles(profiles.valueOrNull().value_or(std::vector<Profile>()));
    if (!profiles.hasValue()) {
        // A reload (the signed-in profile changed) keeps the choice until the new list is in.
        renderMapping();
        return;
    }
    // Only agents on offer stay chosen: a lead must never go to someone the list no longer shows.
    QStringList offered;
    for (const QString& id : std::as_const(m_agents)) {
        if (m_map->agents()->chip(id)) {
            offered.append(id);
        }
    }
    // The loop walks the old choice, not the profiles, so the order of choosing is kept and with
    // it who comes first.
    m_agents = offered;
    if (m_agents.size() < 2) {
        m_roundRobin = false;
    }
    renderMapping();
}

void LeadImportDialog::showCategories(const state::AsyncValue<std::vector<LeadCategoryChoice>>& categories) {
    const std::vector<LeadCategoryChoice> choices = categories.valueOrNull().value_or(std::vector<LeadCategoryChoice>());
    // A category that is no longer offered is no longer chosen.
    const bool offered = std::any_of(choices.cbegin(), choices.cend(),
                                     [this](const LeadCategoryChoice& choice) { return choice.id == m_categoryId; });
    // An empty m_categoryId equals none of the ids, so this also runs when nothing was chosen and
    // changes nothing then.
    if (!offered) {
        m_categoryId.reset();
    }
    m_map->setCategories(choices, m_categoryId);
}

// Each column of a sheet is checked once: mapping the phone to column 2, then 3, then 2 again
// starts two checks, and the third change uses the first one's result or waits for it.
void LeadImportDialog::checkPhoneColumn() {
    const int column = m_mapping.phoneColumn();
    if (!m_sheet || column < 0 || m_phoneChecks.contains(column) || m_checking.contains(column)) {
        return;
    }
    // Marked before the start, because checkPhones() takes the mark away when it is done.
    m_checking.append(column);
    checkPhones(m_sheet->data, column);
}

// Takes the data as a shared pointer by value, so the rows outlive a dropSheet() during the check.
// The same pointer afterwards tells whether the sheet is still the current one, without comparing
// any content.
QCoro::Task<> LeadImportDialog::checkPhones(std::shared_ptr<const SheetData> data, int column) {
    QCoro::Task<std::shared_ptr<const LeadImportPhones>> checking = LeadImportPhones::check(data, column);
    std::shared_ptr<const LeadImportPhones> phones = co_await whileAlive(this, std::move(checking));
    // A check of a sheet that has been replaced since is of no use.
    if (!m_sheet || m_sheet->data != data) {
        co_return;
    }
    m_checking.removeAll(column);
    // Stored even if the phone has been mapped to another column meanwhile; it is then ready
    // should the user come back to this one.
    m_phoneChecks.insert(column, std::move(phones));
    render();
}

// Null when the mapped column has no finished check; rowCounts() reads that as not yet known.
std::shared_ptr<const LeadImportPhones> LeadImportDialog::phoneCheck() const {
    return m_phoneChecks.value(m_mapping.phoneColumn());
}

LeadImportDialog::RowCounts LeadImportDialog::rowCounts() const {
    if (!m_sheet) {
        return {};
    }
    if (m_mapping.phoneColumn() < 0) {
        // Without a phone column no row can be used: a sheet of 120 rows counts as 120 unusable
        // and 0 usable. That is a known result, unlike the zeros returned below while a check
        // runs.
        return {.unusable = m_sheet->data->rows.size(), .usable = 0, .known = true};
    }
    const std::shared_ptr<const LeadImportPhones> phones = phoneCheck();
    if (!phones) {
        return {.unusable = 0, .usable = 0, .known = false};
    }
    return {.unusable = phones->unusable(), .usable = phones->usable, .known = true};
}

// Turns the choice into the list the import works with. With A, B and C chosen, round-robin on
// gives all three in that order, and off gives A alone.
std::vector<QString> LeadImportDialog::assignedAgents() const {
    if (m_agents.isEmpty()) {
        return {};
    }
    if (!m_roundRobin) {
        return {m_agents.first()};
    }
    return std::vector<QString>(m_agents.cbegin(), m_agents.cend());
}

// Brings the whole dialog in line with the state. To be called after a change of m_sheet,
// m_result, m_busy or m_reading; for changes within the mapping step renderMapping() is enough.
void LeadImportDialog::render() {
    const Step current = step();
    const QString title = m_result ? QStringLiteral("Import complete") : QStringLiteral("Add leads");
    setWindowTitle(title);
    m_title->setText(title);
    m_steps->setCurrentIndex(int(current));
    m_upload->chooseButton()->setEnabled(!m_reading);

    const bool done = current == Step::result;
    m_cancel->setVisible(!done);
    m_cancel->setEnabled(!m_busy);
    m_chooseAnother->setVisible(current == Step::mapping);
    m_chooseAnother->setEnabled(!m_busy);
    m_import->setVisible(!done);
    m_import->setBusy(m_busy);
    // m_result may be read here because the result step is current only when it is set; the order
    // of the two conditions matters.
    m_errorReport->setVisible(done && !m_result->errors.empty());
    m_done->setVisible(done);
    // Comes last so that it has the final word on Import's label and on whether it is enabled.
    renderMapping();
}

void LeadImportDialog::renderMapping() {
    if (!m_sheet) {
        m_import->setLabel(QStringLiteral("Import"));
        m_import->setEnabled(false);
        return;
    }
    const RowCounts counts = rowCounts();
    const SheetData& data = *m_sheet->data;
    m_map->showFile(m_sheet->fileName, data.rows.size(), data.headers.size(), counts.unusable);

    const qsizetype chosen = m_agents.size();
    // The share is rounded up: 10 usable leads over 3 agents give (10 + 2) / 3 = 4. Testing for a
    // chosen agent first keeps the division from meeting a zero.
    const QString subtitle =
        m_roundRobin && chosen > 0
            ? QStringLiteral("Roughly %1 leads each").arg((counts.usable + chosen - 1) / chosen)
            : QStringLiteral("Off -- the whole batch goes to the first selected agent");
    m_map->agents()->showChoice(m_agents, m_roundRobin, subtitle);
    m_map->mapping()->showMapping(m_mapping);
    m_map->preview()->showSheet(m_sheet->data, m_mapping.phoneColumn());

    m_import->setLabel(counts.known ? QStringLiteral("Import %1 lead(s)").arg(counts.usable) : QStringLiteral("Import"));
    // An unmapped phone column counts as known, so the button stays enabled and commit() can say
    // what is missing. Only a check still running, or an import, disables it.
    m_import->setEnabled(counts.known && !m_busy);
}

// Checks the batch name, the phone column and the agents in that order and stops at the first one
// missing, so the user sees one message at a time. After that the import runs on copies of the
// choices, and its outcome decides which step is shown.
QCoro::Task<> LeadImportDialog::commit() {
    if (!m_sheet || m_busy) {
        co_return;
    }
    const QString name = m_map->batchName()->text();
    if (!m_map->batchName()->validate()) {
        refuse(m_map->batchName(), m_map->batchName()->error().value_or(QString()));
        co_return;
    }
    if (m_mapping.phoneColumn() < 0) {
        refuse(m_map->mapping(), QStringLiteral("Map the phone column -- it is what a lead is matched on."));
        co_return;
    }
    if (m_agents.isEmpty()) {
        const QString missing = m_map->agents()->hasAgents()
                                    ? QStringLiteral("Select at least one agent.")
                                    : QStringLiteral("There is no active agent to assign the leads to.");
        m_map->agents()->showProblem(missing);
        refuse(m_map->agents(), missing);
        co_return;
    }
    // Set before the first wait: from here a second commit, a change of file and closing are all
    // turned away.
    m_busy = true;
    render();
    // Everything the import needs is taken now: the choices stay editable while it runs.
    const LeadImportSheet sheet = *m_sheet;
    const LeadImportMapping mapping = m_mapping;
    const std::vector<QString> agents = assignedAgents();
    const std::optional<QString> categoryId = m_categoryId;
    // The total is every row of the sheet, those without a usable phone included, until the job
    // reports its own figures.
    m_progress->showImporting(0, int(sheet.data->rows.size()));
    try {
        // One job from here: closing the dialog while the rows are built still imports them.
        const auto job = startSessionJob<LeadSheetImport>(
            m_container, ActionReporter(this), LeadImportRows::build(sheet.data, mapping, phoneCheck()),
            LeadSheetImport::Batch{.agentIds = agents,
                                   .name = name,
                                   .categoryId = categoryId,
                                   .columnMapping = mapping.stored(sheet.data->headers),
                                   .fileName = sheet.fileName});
        // Progress reported after the dialog has closed goes nowhere.
        connect(job.get(), &SessionJob::progressed, this,
                [this](qint64 done, qint64 total) { m_progress->showImporting(int(done), int(total)); });
        LeadImportResult result = co_await whileAlive(this, job->result());
        // Setting m_result is what moves the dialog to the result step at the render() below.
        m_result = std::move(result);
        m_resultStep->setResult(*m_result);
        // This failure does not take the result back: the result step is still shown, with the
        // message over it.
        if (m_result->batchUpdateFailure) {
            AppToast::error(this, *m_result->batchUpdateFailure);
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // m_result stays empty, so the dialog returns to the mapping step with the choices intact
        // and the import can be started again.
        AppToast::error(this, std::current_exception());
    }
    m_busy = false;
    m_progress->hide();
    render();
}

void LeadImportDialog::refuse(QWidget* part, const QString& message) {
    AppToast::warning(this, message);
    // Works for parts inside the map step, as that is what m_mapScroll scrolls.
    m_mapScroll->ensureWidgetVisible(part);
}

// Leaves m_busy alone, so the dialog can be closed while the file is being saved; the wait then
// ends in OwnerGone and nothing more is shown.
QCoro::Task<> LeadImportDialog::downloadErrorReport() {
    if (!m_result || m_result->errors.empty()) {
        co_return;
    }
    FileSaverClient* saver = m_container.read(fileSaverProvider);
    try {
        if (!saver) {
            // Thrown inside the try so that a missing saver is reported by the same toast as a
            // failed save.
            throw AppFailure(QStringLiteral("Saving files is not available here."));
        }
        // A named local lives in the coroutine's frame and so lasts until the save has finished; a
        // temporary would be gone before the wait.
        FileExporter exporter(*saver);
        QCoro::Task<QString> saving = exporter.save(LeadErrorReport::fileName(*m_result), LeadErrorReport::csv(*m_result));
        const QString path = co_await whileAlive(this, std::move(saving));
        m_resultStep->showReportSaved(path);
        ExportNotice::show(this, m_container.read(urlLauncherProvider), QStringLiteral("Error report saved"), path);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
