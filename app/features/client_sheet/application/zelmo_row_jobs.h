#pragma once

#include "features/auth/application/session_job.h"
#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo {

// The edits of the client sheet's rows. Each writes, then reads the day's rows again, also after a
// refusal saying a row changed since it was loaded (the rows then show it as stored now); what else
// follows an edit is said with it.

// A new row (or spacer) at the end of the day; the days read again for their row counts.
class ZelmoRowAdd final : public SessionJobOf<void> {
public:
    ZelmoRowAdd(state::ProviderContainer& container, ActionReporter reporter, QString dayId, bool isSpacer);

private:
    QCoro::Task<> run() override;

    QString m_dayId;
    bool m_isSpacer;
};

// Deletes rows; the days read again for their row counts, and the deleted rows leave the selection.
class ZelmoRowsDelete final : public SessionJobOf<void> {
public:
    ZelmoRowsDelete(state::ProviderContainer& container, ActionReporter reporter, QStringList rowIds);

private:
    QCoro::Task<> run() override;

    QStringList m_rowIds;
};

// Colours rows. Those someone else deleted meanwhile are skipped and leave the selection, so that the
// next change of it applies to what is left.
class ZelmoRowsColor final : public SessionJobOf<void> {
public:
    ZelmoRowsColor(state::ProviderContainer& container, ActionReporter reporter, QStringList rowIds, QString colorKey);

    // The ids of the rows skipped, once the job has succeeded.
    const QStringList& skipped() const { return m_skipped; }

private:
    QCoro::Task<> run() override;

    QStringList m_rowIds;
    QString m_colorKey;
    QStringList m_skipped;
};

// Colours one row.
class ZelmoRowColor final : public SessionJobOf<void> {
public:
    ZelmoRowColor(state::ProviderContainer& container, ActionReporter reporter, QString rowId, QString colorKey);

private:
    QCoro::Task<> run() override;

    QString m_rowId;
    QString m_colorKey;
};

// Writes one cell of a row as loaded.
class ZelmoCellUpdate final : public SessionJobOf<void> {
public:
    ZelmoCellUpdate(state::ProviderContainer& container, ActionReporter reporter, ZelmoColumn column, ZelmoRow row,
                    Json value);

private:
    QCoro::Task<> run() override;

    ZelmoColumn m_column;
    ZelmoRow m_row;
    Json m_value;
};

// Sets (or, with none, removes) the highlight of one cell of a row as loaded.
class ZelmoCellHighlight final : public SessionJobOf<void> {
public:
    ZelmoCellHighlight(state::ProviderContainer& container, ActionReporter reporter, ZelmoRow row, QString columnKey,
                       std::optional<QString> colorKey);

private:
    QCoro::Task<> run() override;

    ZelmoRow m_row;
    QString m_columnKey;
    std::optional<QString> m_colorKey;
};

}  // namespace zelmo
