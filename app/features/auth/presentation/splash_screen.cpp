/*
 * Builds a static page once in its constructor: logo, heading, progress bar and a line of text
 * stacked in one column. After that the class itself only paints its background. It takes one
 * thing from the container, the UI clock that drives the bar.
 */
#include "features/auth/presentation/splash_screen.h"

#include "core/theme/theme_colors.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_logo.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/shell/indeterminate_bar.h"
#include "shared/widgets/typography.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmo {

// The page never navigates; the router is part of every page's constructor.
SplashScreen::SplashScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // vertically centred at any window size.
    column->addStretch(1);
    column->addWidget(new AppLogo(72, 36, this), 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto* title = new PlainLabel(QStringLiteral("Zelmo Call Center"), this);
    QFont heavy = Typography::headline();
    heavy.setWeight(QFont::Black);
    title->setFont(heavy);
    Typography::setTextColorOnFill(title, AppColors::onColor());
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(22);

    // The bar receives the container's clock by reference, so that clock has to outlive it.
    column->addWidget(new IndeterminateBar(160, AppColors::withOpacity(AppColors::onColor(), 0.85), *container.read(uiClockProvider), this), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* restoring = new PlainLabel(QStringLiteral("Restoring your session"), this);
    Typography::setTextColorOnFill(restoring, AppColors::withOpacity(AppColors::onColor(), 0.7));
    column->addWidget(restoring, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is looked up on every paint, so a repaint picks up a changed theme.
    painter.fillRect(rect(), ThemeColors::of(ColorRole::Chrome));
}

}  // namespace zelmo
