/*
 * Defines the shared provider of ticked row ids, starting from an empty list.
 */
#include "features/client_sheet/application/zelmo_grid_selection.h"

namespace zelmo {

const state::NotifierProvider<ValueNotifier<QStringList>> zelmoSelectedRowsProvider{
    "zelmoSelectedRows", ValueNotifier<QStringList>::starting(QStringList())};

}  // namespace zelmo
