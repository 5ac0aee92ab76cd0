/*
 * Builds a static page in the light theme, a badge over one line of text, with no behaviour after
 * construction.
 */
#include "main/starting_page.h"

#include "core/theme/style_role.h"
#include "main/headset_badge.h"
#include "main/light_theme.h"
#include "shared/widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmo {

StartingPage::StartingPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // This stretch and the closing one share the spare height equally, keeping the pair in the
    // vertical middle.
    layout->addStretch();
    layout->addWidget(new HeadsetBadge, 0, Qt::AlignHCenter);
    auto* text = new PlainLabel(QStringLiteral("Zelmo Call Center is starting…"));
    StyleRoles::apply(text, StyleRole::Muted);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    useLightTheme(*this);
}

}  // namespace zelmo
