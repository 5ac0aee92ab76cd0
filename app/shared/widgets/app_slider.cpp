/*
 * Styles a horizontal slider with a sheet built from its palette. The constructor applies the
 * sheet once, and changeEvent builds it anew at each palette change. The widget's current sheet
 * serves as the record of what was applied last.
 */
#include "shared/widgets/app_slider.h"

#include <QEvent>

namespace zelmo {

AppSlider::AppSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimumHeight(24);
    setCursor(Qt::PointingHandCursor);
    applyStyle();
}

void AppSlider::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyStyle();
    }
}

void AppSlider::applyStyle() {
    const QPalette& colours = palette();
    // Mid colours the track, Highlight the filled part and the handle, Base the handle's rim. The
    // margin of -6 lets the handle reach past the 4-pixel groove on both sides: 6 + 4 + 6 = 16.
    // When disabled, all parts take the track's colour.
    const QString sheet = QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                                 "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
                                 "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; "
                                 "border-radius: 8px; background: %2; border: 2px solid %3; }"
                                 "QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled, "
                                 "QSlider::handle:horizontal:disabled { background: %1; }")
                      .arg(colours.color(QPalette::Mid).name(), colours.color(QPalette::Highlight).name(),
                           colours.color(QPalette::Base).name());
    // Restyling may itself announce a palette change; only a new sheet is applied.
    if (sheet != styleSheet()) {
        setStyleSheet(sheet);
    }
}

}  // namespace zelmo
