#include "shared/widgets/dialog_backdrop.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace zelmo {
namespace {

// Covers its window and follows its size; drawn over everything in it, the softphone included.
class Backdrop final : public QWidget {
public:
    Backdrop(const QDialog* dialog, QWidget* window) : QWidget(window), m_dialog(dialog) {
        setObjectName(QStringLiteral("dialogBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
        connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
        setGeometry(window->rect());
        raise();
        show();
    }

    const QDialog* dialog() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), AppColors::withOpacity(ThemeColors::of(ColorRole::Scrim), DialogBackdrop::kDimAlpha / 255.0));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }

private:
    QPointer<const QDialog> m_dialog;
};

// Every modal dialog opened over a window of this application, Qt's ready-made ones (the file
// picker's) as well as its own.
bool dims(const QObject* object) {
    const auto* dialog = qobject_cast<const QDialog*>(object);
    return dialog && dialog->isWindow() && dialog->isModal() && dialog->parentWidget();
}

}  // namespace

void DialogBackdrop::install() {
    if (qApp && !qApp->findChild<DialogBackdrop*>(QString(), Qt::FindDirectChildrenOnly)) {
        qApp->installEventFilter(new DialogBackdrop(qApp));
    }
}

QWidget* DialogBackdrop::of(const QDialog* dialog) {
    if (!dialog->parentWidget()) {
        return nullptr;
    }
    // Backdrop has no meta-object of its own, so qobject_cast (and findChildren) would take any widget
    // for one: only a real type check tells it apart.
    for (QObject* child : dialog->parentWidget()->window()->children()) {
        auto* backdrop = dynamic_cast<Backdrop*>(child);
        if (backdrop && backdrop->dialog() == dialog) {
            return backdrop;
        }
    }
    return nullptr;
}

bool DialogBackdrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && dims(watched)) {
        const auto* dialog = static_cast<const QDialog*>(watched);
        QWidget* backdrop = of(dialog);
        if (type == QEvent::Show && !backdrop) {
            new Backdrop(dialog, dialog->parentWidget()->window());
        } else if (type == QEvent::Hide && backdrop) {
            backdrop->hide();
            backdrop->deleteLater();
        }
    }
    return false;
}

}  // namespace zelmo
