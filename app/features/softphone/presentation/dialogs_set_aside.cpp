#include "features/softphone/presentation/dialogs_set_aside.h"

#include <QApplication>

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
        dialog->hide();
        m_hidden.emplace_back(dialog);
        // A dialog answered meanwhile (by its page, or a time-out) stays closed.
        QObject::connect(dialog, &QDialog::finished, &m_watches, [this, dialog] {
            std::erase(m_hidden, QPointer<QDialog>(dialog));
        });
    }
}

void DialogsSetAside::forget() {
    for (const QPointer<QDialog>& dialog : m_hidden) {
        if (dialog) {
            QObject::disconnect(dialog, &QDialog::finished, &m_watches, nullptr);
        }
    }
    m_hidden.clear();
}

void DialogsSetAside::restore() {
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
