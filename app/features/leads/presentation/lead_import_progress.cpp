/*
 * Shows a caption over a thin bar, hidden at first. showReading and showImporting set both and
 * make the widget visible; nothing here hides it again, so that is left to the caller.
 */
#include "features/leads/presentation/lead_import_progress.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

namespace {

// The fixed locale groups digits the same way on every system: 12500 becomes "12,500".
QString counted(int value) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(value); }

}  // namespace

LeadImportProgress::LeadImportProgress(QWidget* parent)
    : QWidget(parent), m_text(new PlainLabel({}, this)), m_bar(new QProgressBar(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_text->setFont(Typography::caption());
    Typography::setMuted(m_text);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_text);
    column->addWidget(m_bar);
    hide();
}

void LeadImportProgress::showReading(const QString& fileName) {
    m_text->setText(QStringLiteral("Reading %1\u2026").arg(fileName));
    // An empty range from 0 to 0 makes QProgressBar show a busy indicator.
    m_bar->setRange(0, 0);
    show();
}

void LeadImportProgress::showImporting(int done, int total) {
    m_text->setText(QStringLiteral("Importing %1 of %2 rows\u2026").arg(counted(done), counted(total)));
    // A total of 0 would give that busy range again, so the maximum is at least 1 and the bar
    // stays empty.
    m_bar->setRange(0, std::max(total, 1));
    // QProgressBar ignores a value outside its range, so 120 of 100 is clamped to a full bar.
    m_bar->setValue(std::clamp(done, 0, std::max(total, 1)));
    show();
}

QString LeadImportProgress::text() const { return m_text->text(); }

}  // namespace zelmo
