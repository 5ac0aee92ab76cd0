/*
 * Builds a column of icon circle, title and subtitle once, in the constructor; only the subtitle
 * keeps a member pointer, so setSubtitle() can reword it later while the icon and title stay as
 * given.
 */
#include "features/payroll/presentation/widgets/gate_header.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kCircle = 56;

}  // namespace

GateHeader::GateHeader(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_subtitle(new PlainLabel(subtitle, this)) {
    auto* circle = new TintedBox({AppColors::brand(), 0.12, 0, -1}, this);
    // Both sides take kCircle, so the box stays square whatever width the column gets.
    circle->setFixedSize(kCircle, kCircle);
    auto* glyph = new QLabel(circle);
    glyph->setPixmap(icon.pixmap(IconSize::large, IconSize::large));
    // The layout below stretches this label over the whole circle, so the label's own alignment is
    // what puts the smaller pixmap in the middle.
    glyph->setAlignment(Qt::AlignCenter);
    auto* inCircle = new QVBoxLayout(circle);
    inCircle->setContentsMargins(0, 0, 0, 0);
    inCircle->addWidget(glyph);

    auto* heading = new PlainLabel(title, this);
    QFont bold = Typography::title();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    m_subtitle->setAlignment(Qt::AlignCenter);
    // Lets a long subtitle grow downwards instead of forcing the card wider.
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(Typography::caption());
    Typography::setMuted(m_subtitle);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addWidget(heading);
    column->addWidget(m_subtitle);
}

void GateHeader::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
}

}  // namespace zelmo
