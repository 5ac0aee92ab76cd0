#include "features/sms/presentation/template_picker_option.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmo {

TemplatePickerOption::TemplatePickerOption(const QString& name, const QString& body, QWidget* parent)
    : QAbstractButton(parent), m_preview(new ElidedLabel(body, 2)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
    // No size hints of a button's own: the texts' layout gives the option its size, and its height
    // for the width it gets.
    auto* texts = new QVBoxLayout(this);
    texts->setContentsMargins(16, 8, 16, 8);
    texts->setSpacing(2);
    auto* title = new PlainLabel(name);
    title->setFont(Typography::strong());
    m_preview->setFont(Typography::body());
    Typography::setMuted(m_preview);
    for (QLabel* label : {static_cast<QLabel*>(title), static_cast<QLabel*>(m_preview)}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
}

bool TemplatePickerOption::event(QEvent* event) {
    // The texts let the pointer through to the option, so the option shows what the preview cut.
    if (event->type() == QEvent::ToolTip) {
        setToolTip(m_preview->toolTip());
    }
    return QAbstractButton::event(event);
}

void TemplatePickerOption::paintEvent(QPaintEvent*) {
    // Focus shows once the keyboard moves it, not on the option that has it as the dialog opens.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (underMouse() || isDown() || keyboardFocus) {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::withOpacity(AppColors::brand(), isDown() ? 0.16 : 0.08));
    }
}

}  // namespace zelmo
