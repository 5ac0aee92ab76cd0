#pragma once

#include "features/leads/domain/lead_import_result.h"

#include <QWidget>

class QPushButton;

namespace zelmo {

class PlainLabel;

// The last step: how many rows became leads, what was skipped and why, and the way to the error
// report when some rows could not be read.
class LeadImportResultStep : public QWidget {
    Q_OBJECT
public:
    explicit LeadImportResultStep(QWidget* parent = nullptr);

    void setResult(const LeadImportResult& result);
    // Says where the error report was saved.
    void showReportSaved(const QString& path);

    QString heading() const;
    // The figures as shown, in order: imported, already in batch, on DNC, errors.
    QStringList figures() const;
    // The explanations under the figures that apply (do-not-call, error report, where it was saved).
    QStringList notes() const;

private:
    PlainLabel* m_heading;
    QList<PlainLabel*> m_figures;
    PlainLabel* m_dncNote;
    PlainLabel* m_errorNote;
    PlainLabel* m_savedNote;
};

}  // namespace zelmo
