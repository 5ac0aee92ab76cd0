/*
 * Shows the outcome of an import as a heading, four figures and the notes that apply. The
 * constructor creates all labels once, setResult fills them and picks the notes, and
 * showReportSaved reveals the last note. It has to come after setResult, which hides that note.
 * The getters read the labels back, so they return what is displayed.
 */
#include "features/leads/presentation/lead_import_result_step.h"

#include "features/leads/presentation/lead_import_badge.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

namespace {

// Makes an empty, muted, centred note; word wrap lets the long explanations fit between the wide
// side margins.
PlainLabel* note(QWidget* parent) {
    auto* label = new PlainLabel({}, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    Typography::setMuted(label);
    return label;
}

}  // namespace

LeadImportResultStep::LeadImportResultStep(QWidget* parent)
    : QWidget(parent),
      m_heading(new PlainLabel({}, this)),
      m_dncNote(note(this)),
      m_errorNote(note(this)),
      m_savedNote(note(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(140, 24, 140, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(
        new LeadImportBadge(MaterialIcons::icon(u"check_circle", AppColors::success()), AppColors::success(), this),
        0, Qt::AlignHCenter);
    m_heading->setFont(Typography::title());
    m_heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_heading);
    column->addSpacing(8);

    // The order here fixes the order of m_figures, and setResult matches its numbers to them by
    // position alone.
    const struct {
        const char* label;
        QColor color;
    } stats[] = {{"Imported", AppColors::success()},
                 {"Already in batch", AppColors::warning()},
                 {"On DNC", AppColors::danger()},
                 {"Errors", AppColors::danger()}};
    auto* figures = new QHBoxLayout;
    figures->setSpacing(40);
    // This stretch and its twin after the loop keep the group of figures centred.
    figures->addStretch(1);
    for (const auto& stat : stats) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* value = new PlainLabel(QStringLiteral("0"), this);
        value->setFont(Typography::figure());
        value->setAlignment(Qt::AlignHCenter);
        Typography::setTextColor(value, stat.color);
        auto* label = new PlainLabel(QString::fromUtf8(stat.label), this);
        label->setFont(Typography::caption());
        label->setAlignment(Qt::AlignHCenter);
        Typography::setMuted(label);
        cell->addWidget(value);
        cell->addWidget(label);
        figures->addLayout(cell);
        // Only the number's label is kept, as the caption under it does not change.
        m_figures.append(value);
    }
    figures->addStretch(1);
    column->addLayout(figures);
    column->addSpacing(8);
    column->addWidget(m_dncNote);
    column->addWidget(m_errorNote);
    // Makes the path in the note selectable, so it can be copied.
    m_savedNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_savedNote->hide();
    column->addWidget(m_savedNote);
    column->addStretch(1);
}

void LeadImportResultStep::setResult(const LeadImportResult& result) {
    const int errors = int(result.errors.size());
    m_heading->setText(QStringLiteral("%1 lead(s) imported").arg(result.imported));
    // Must have one number for each entry of `stats` in the constructor, in the same order,
    // because the loop below indexes it by the figures' position. A result with 40 imported, 3
    // duplicates, 2 on DNC and 1 error reads 40, 3, 2, 1.
    const int values[] = {result.imported, result.duplicates, result.dnc, errors};
    for (qsizetype i = 0; i < m_figures.size(); ++i) {
        m_figures[i]->setText(QString::number(values[i]));
    }
    m_dncNote->setText(QStringLiteral("%1 row(s) were skipped because the number is on the Do Not Call list. That is "
                                      "deliberate -- importing them would put numbers in an agent's queue that they "
                                      "must not dial.")
                           .arg(result.dnc));
    // The text is set even for 0 rows, but the note then stays hidden and notes() leaves it out.
    m_dncNote->setVisible(result.dnc > 0);
    m_errorNote->setText(
        QStringLiteral("Download the error report for the %1 row(s) that could not be read.").arg(errors));
    m_errorNote->setVisible(errors > 0);
    // A path shown earlier belongs to the previous result's report.
    m_savedNote->hide();
}

void LeadImportResultStep::showReportSaved(const QString& path) {
    // Qt paths use forward slashes; on Windows this shows them as backslashes.
    m_savedNote->setText(QStringLiteral("Error report saved to ") + QDir::toNativeSeparators(path) + QLatin1Char('.'));
    m_savedNote->show();
}

QString LeadImportResultStep::heading() const { return m_heading->text(); }

QStringList LeadImportResultStep::figures() const {
    QStringList values;
    for (const PlainLabel* figure : m_figures) {
        values.append(figure->text());
    }
    return values;
}

QStringList LeadImportResultStep::notes() const {
    QStringList texts;
    for (const PlainLabel* label : {m_dncNote, m_errorNote, m_savedNote}) {
        // isHidden() looks at the label's own state. isVisible() would also be false while a
        // parent is not on screen, and the notes would then seem to be missing.
        if (!label->isHidden()) {
            texts.append(label->text());
        }
    }
    return texts;
}

}  // namespace zelmo
