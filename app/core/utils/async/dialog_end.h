#pragma once

#include <QCoroTask>

class QDialog;

namespace zelmo {

// The result a dialog finishes with, or QDialog::Rejected once it is deleted without finishing (closed
// with the page it belongs to, or with the session). A bare wait on the dialog's `finished` signal never
// resumes then, and whatever awaited it (a page's follow-up, a whole chain of tasks) stays suspended for
// good. Resumes from the event loop, never inside the dialog's own destructor.
//   const int result = co_await whileAlive(this, dialogEnd(this));
QCoro::Task<int> dialogEnd(QDialog* dialog);

}  // namespace zelmo
