#include "features/softphone/presentation/dialogs_set_aside.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace zelmo {
namespace {

int ancestorsOf(const QWidget* widget) {
    int count = 0;
    for (const QObject* parent = widget->parent(); parent; parent = parent->parent()) {
        ++count;
    }
    return count;
}

}  // namespace

// Sets aside each dialog window of the program as it opens. Hidden once the show has run its
// course, not from inside it.
class DialogsSetAside::Opening final : public QObject {
public:
    explicit Opening(DialogsSetAside& owner) : m_owner(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (dialog && dialog->isWindow()) {
            QMetaObject::invokeMethod(
                this,
                [this, opened = QPointer<QDialog>(dialog)] {
                    if (opened && opened->isVisible()) {
                        m_owner.setAside(opened);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    DialogsSetAside& m_owner;
};

DialogsSetAside::DialogsSetAside() = default;
DialogsSetAside::~DialogsSetAside() = default;

void DialogsSetAside::letNewDialogsShow() { stopWatching(); }

void DialogsSetAside::hideOpenDialogs() {
    std::vector<QDialog*> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible()) {
            open.push_back(dialog);
        }
    }
    // A dialog opened from another is its child: parents first, so that shown again in this order
    // the one that was on top comes back on top.
    std::stable_sort(open.begin(), open.end(),
                     [](const QDialog* a, const QDialog* b) { return ancestorsOf(a) < ancestorsOf(b); });
    for (QDialog* dialog : open) {
        setAside(dialog);
    }
    if (!m_opening) {
        m_opening = std::make_unique<Opening>(*this);
    }
}

void DialogsSetAside::setAside(QDialog* dialog) {
    if (std::find(m_hidden.begin(), m_hidden.end(), QPointer<QDialog>(dialog)) != m_hidden.end()) {
        return;
    }
    dialog->hide();
    m_hidden.emplace_back(dialog);
    // A dialog answered meanwhile (by its page, or a time-out) stays closed.
    QObject::connect(dialog, &QDialog::finished, &m_watches, [this, dialog] {
        std::erase(m_hidden, QPointer<QDialog>(dialog));
    });
}

void DialogsSetAside::stopWatching() { m_opening.reset(); }

void DialogsSetAside::forget() {
    stopWatching();
    for (const QPointer<QDialog>& dialog : m_hidden) {
        if (dialog) {
            QObject::disconnect(dialog, &QDialog::finished, &m_watches, nullptr);
        }
    }
    m_hidden.clear();
}

void DialogsSetAside::restore() {
    stopWatching();
    std::vector<QPointer<QDialog>> hidden;
    hidden.swap(m_hidden);
    QDialog* top = nullptr;
    for (const QPointer<QDialog>& dialog : hidden) {
        if (dialog) {
            QObject::disconnect(dialog, &QDialog::finished, &m_watches, nullptr);
            dialog->show();
            top = dialog;
        }
    }
    if (top) {
        top->raise();
        top->activateWindow();
    }
}

}  // namespace zelmo
