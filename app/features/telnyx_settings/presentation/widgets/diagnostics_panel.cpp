/*
 * Lays out diagnostic results as a grid inside a titled card, one line per result in the order
 * given: a pass or fail icon, the name, then the detail. Everything is built in the constructor
 * and no result is kept, so a new run needs a new panel. An empty list gives a card with its title
 * and no lines.
 */
#include "features/telnyx_settings/presentation/widgets/diagnostics_panel.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace zelmo {

DiagnosticsPanel::DiagnosticsPanel(const QString& title, const std::vector<DiagnosticResult>& results, QWidget* parent)
    : QWidget(parent) {
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Only the detail column stretches, which leaves the icons and names at their natural width
    // and gives long, wrapped details the remaining space.
    grid->setColumnStretch(2, 1);
    int line = 0;
    for (const DiagnosticResult& result : results) {
        const QColor color = result.ok ? AppColors::success() : AppColors::danger();
        const auto glyph = result.ok ? u"check_circle" : u"error_outline";
        grid->addWidget(new IconView(MaterialIcons::icon(glyph, color), color, 18, rows), line, 0, Qt::AlignTop);
        auto* name = new PlainLabel(result.name, rows);
        name->setFont(Typography::strong());
        grid->addWidget(name, line, 1, Qt::AlignTop);
        auto* detail = new PlainLabel(result.detail, rows);
        detail->setWordWrap(true);
        Typography::setMuted(detail);
        grid->addWidget(detail, line, 2);
        ++line;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(rows, QMargins(20, 8, 20, 16), title));
}

}  // namespace zelmo
