/*
 * Registers, once per process, a status-sink finder that gives a TqDB_Client's rt_SB_Msg_Ptr and
 * null for any other component.
 */
#include "app/main/Client_Status_Sink.h"

#include "client/TqDB_Client.h"
#include "ui/pages/TqStatusBar.h"

void Register_Client_Status_Sink()
{
    static const bool registered = [] {
        Add_Status_Sink_Finder([](TComponent* component) -> TqTable_Statusbar_Msg* {
            auto* client = dynamic_cast<TqDB_Client*>(component);
            return client ? &client->rt_SB_Msg_Ptr : nullptr;
        });
        return true;
    }();
    (void)registered;
}
