/*
 * Returns the public key text compiled in as ORV_SIGNING_KEY.
 */
#include "signing/Signing_Keys.h"

std::string_view Built_In_Signing_Key()
{
    return ORV_SIGNING_KEY;
}
