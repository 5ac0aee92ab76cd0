/*
 * Lays out an icon and a wrapping text in a row inside a tinted box. The constructor does all the
 * work, and the widgets it creates are children of the note.
 */
#include "shared/widgets/info_note.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

namespace zelmo {

InfoNote::InfoNote(const QString& text, const QIcon& icon, const std::optional<QColor>& color, QWidget* parent)
    : TintedBox({.color = color.value_or(AppColors::info()), .fillOpacity = 0.07, .outlineOpacity = 0.25, .radius = 8},
                parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    const QIcon shown = icon.isNull() ? MaterialIcons::icon(u"info") : icon;
    // The icon takes its colour from the box's tint, so both follow the one colour argument.
    row->addWidget(new IconView(shown, tint().color, 18, this), 0, Qt::AlignTop);
    auto* label = new PlainLabel(text, this);
    label->setWordWrap(true);
    Typography::setMuted(label);
    row->addWidget(label, 1);
}

}  // namespace zelmo
