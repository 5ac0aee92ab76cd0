/*
 * Shows a frameless modal dialog as a sheet along the bottom of its parent's window. present()
 * opens it without blocking and returns a task that waits for the dialog to end; opening it leads
 * to showEvent(), which sets size and position through place(). Both are worked out when the sheet
 * is shown.
 */
#include "features/softphone/presentation/widgets/calling_bottom_sheet.h"

#include "core/theme/theme_colors.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {

CallingBottomSheet::CallingBottomSheet(QWidget* parent, std::optional<qreal> heightShare, bool dark)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      m_heightShare(heightShare),
      m_dark(dark) {
    setModal(true);
    setObjectName(QStringLiteral("callingSheet"));
    // The id selector keeps the background and border on the sheet itself, so child widgets do not
    // take them on.
    setStyleSheet(QStringLiteral("#callingSheet { background: %1; border-top: 1px solid %2; }")
                      .arg((dark ? ThemeColors::of(ColorRole::Chrome) : palette().color(QPalette::Window)).name(),
                           palette().color(QPalette::Mid).name()));
}

QCoro::Task<int> CallingBottomSheet::present() {
    open();
    co_return co_await whileAlive(this, dialogEnd(this));
}

void CallingBottomSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    place();
}

void CallingBottomSheet::place() {
    const QWidget* window = parentWidget();
    // Without a parent there is no window to align to, and the dialog keeps its own size and
    // place.
    if (!window) {
        return;
    }
    const QRect area = window->geometry();
    const int height = m_heightShare ? int(area.height() * *m_heightShare)
                                     : std::min(sizeHint().height(), area.height());
    setFixedSize(area.width(), height);
    // bottom() is the last row inside the window, hence the + 1: with top 100, height 800 and a
    // share of 0.5, y is 899 + 1 - 400 = 500, and the sheet also ends on row 899.
    move(area.left(), area.bottom() + 1 - height);
}

void CallingBottomSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The grab handle at the top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dark ? AppColors::onColor(60) : palette().color(QPalette::Mid));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 8, 36, 4), 2, 2);
}

}  // namespace zelmo
