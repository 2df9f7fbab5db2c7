/*
 * Looks up a table's status-message record by a checked downcast from a component.
 */
#include "ui/pages/Table_Status_Sink.h"

#include "data/TqTable.h"

TqTable_Statusbar_Msg* Table_Status_Sink(TComponent* Component)
{
    auto* table = dynamic_cast<TqTable*>(Component);
    return table ? &table->rt_SB_Msg_Ptr : nullptr;
}
