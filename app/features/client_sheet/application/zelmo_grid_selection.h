#pragma once

#include "shared/providers/value_notifier.h"

#include "state/notifier_provider.h"

#include <QStringList>

namespace zelmo {

// The ticked sheet rows' ids in the order they were ticked; empty at first. Lives for the whole run:
// picking another day or leaving the sheet keeps it, and ids of rows that went stay in it.
extern const state::NotifierProvider<ValueNotifier<QStringList>> zelmoSelectedRowsProvider;

}  // namespace zelmo
