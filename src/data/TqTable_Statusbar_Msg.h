#pragma once
// The status sink that tables and server clients report to; the status bar implements it.

#include "platform/Types.h"

#include <functional>
#include <string>

enum TqTable_Statusbar_Msg_Purpose : uint8_t {
    qe_Msg,                // the message, for 20 seconds
    qe_ErrorMsg,           // the message on a red bar with yellow text, for 20 seconds
    qe_Progress,           // round(CurrPos / TotalScope x 100) in panel 1
    qe_Progress_And_Note   // progress and message together
};

using TqTable_Statusbar_Msg = std::function<void(TqTable_Statusbar_Msg_Purpose Purpose, const std::u16string& Note,
                                                 double CurrPos, double TotalScope, const std::u16string& Icon)>;
