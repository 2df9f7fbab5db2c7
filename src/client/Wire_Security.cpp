#include "client/Wire_Security.h"

#include "platform/Switches.h"
#include "platform/Unicode.h"

TqWire_Security Wire_Security()
{
    TqWire_Security security;
    security.Ca_File = Wide_To_Utf8(Switch_Value(u"CaFile"));
    security.Legacy_Wire = Switch_Present(u"LegacyWire");
    return security;
}
