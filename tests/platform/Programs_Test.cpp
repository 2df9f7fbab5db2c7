/*
 * Checks that WhatsApp_Number, with the dialling prefix 972, turns a local 0 number into prefixed
 * digits, keeps a + number's digits, keeps * codes as typed, and gives empty text when there are
 * no digits.
 */
#include "platform/Settings.h"
#include "platform/os/Programs.h"
#include "support/Settings_Guard.h"

#include <gtest/gtest.h>

namespace {

TEST(WhatsApp_Number, ChatNumbersTakeTheirInternationalForm)
{
    Settings_Guard settings;
    Settings().Dialling_Prefix = 972;
    struct Case {
        std::u16string phone, number;
    };
    const Case cases[] = {
        {u"054-123 4567", u"972541234567"},
        {u"+44 20 7946 0958", u"442079460958"},
        {u"*3456", u"*3456"},
        {u"0097254123456789", u"097254123456789"},
        {u"no digits", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsApp_Number(c.phone), c.number);
}

}  // namespace
