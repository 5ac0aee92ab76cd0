#pragma once

#include "core/utils/async/while_alive.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace zelmo {

// `asking`, a dialog's answer, after which the dialog is deleted: inside the awaited task, so the
// dialog goes also when whoever awaits it is gone by then (whileAlive ends such a caller with OwnerGone
// at the await, and a dialog parented to the window would otherwise stay behind hidden). The deletion is deferred
// to the event loop, so a caller that resumes may still read the dialog, through a QPointer, first.
//   const bool saved = co_await whileAlive(this, deletedAfter(dialog, dialog->ask()));
template <typename T>
QCoro::Task<T> deletedAfter(QObject* dialog, QCoro::Task<T> asking) {
    return finishedBy(std::move(asking), [held = QPointer<QObject>(dialog)] {
        if (held) {
            held->deleteLater();
        }
    });
}

}  // namespace zelmo
