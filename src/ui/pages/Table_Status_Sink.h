#pragma once
// Where a table keeps its status sink. A unit of its own: the table's headers and the controls'
// headers each define a language-override record of the same name.

#include "data/TqTable_Statusbar_Msg.h"

class TComponent;

// The table's rt_SB_Msg_Ptr when Component is a table, else none.
TqTable_Statusbar_Msg* Table_Status_Sink(TComponent* Component);
