#pragma once

#include "state/future_provider.h"

#include <QString>
#include <QStringList>

namespace zelmo {

// The numbers a user may send from, by user id ("" for nobody signed in: none). Reads again after
// every database revision.
extern const state::FutureProviderFamily<QStringList, QString> _sendableNumbersProvider;

}  // namespace zelmo
