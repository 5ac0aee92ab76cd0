#pragma once

#include "state/provider_container.h"

#include <QCoroTask>

class QWidget;

namespace zelmo {

// Loads the balance, then the billing history, and shows them in the balance dialog over `context`
// until it closes. A failed load is an error toast (while `context` is on screen) and no dialog.
QCoro::Task<> showTelnyxBalanceDialog(QWidget* context, state::ProviderContainer& container);

}  // namespace zelmo
