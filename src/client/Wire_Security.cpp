/*
 * Reads the CaFile and LegacyWire switches into a TqWire_Security, and writes one back out as
 * switches for a command line.
 */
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

void Add_Wire_Switches(std::vector<std::string>& line, const TqWire_Security& security)
{
    // An empty path adds no switch, and a false Legacy_Wire adds none either.
    if (!security.Ca_File.empty())
        line.push_back("CaFile=" + security.Ca_File);
    if (security.Legacy_Wire)
        line.push_back("-LegacyWire");
}
