#include "shared/widgets/divider_line.h"

namespace zelmo {

DividerLine::DividerLine(QWidget* parent) : QFrame(parent) {
    setProperty("role", QStringLiteral("divider"));
    setFrameShape(QFrame::HLine);
    setFixedHeight(1);
}

}  // namespace zelmo
