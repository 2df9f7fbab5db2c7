/*
 * Tests switch lookup on a command line installed per case, and how an argument list joins into
 * one command line. Command_Line_Scope swaps the process-wide command line for the length of a
 * scope and restores the saved one in its destructor. This way each loop pass sees only its own
 * line and later tests see the real one. The cases show that names match without case, that quotes
 * bound values and that the program path is never searched.
 */
#include "platform/Process_Arguments.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

namespace {

// Sets the command line for one test and puts the process's own back afterwards.
class Command_Line_Scope {
public:
    // saved_ is taken in the initializer, before Set_Command_Line replaces the line, so the
    // destructor can put back the process's own.
    explicit Command_Line_Scope(std::u16string_view line) : saved_(Command_Line()) { Set_Command_Line(line); }
    ~Command_Line_Scope() { Set_Command_Line(saved_); }

private:
    std::u16string saved_;
};

}  // namespace

TEST(Switches, Values)
{
    struct Case {
        std::u16string_view line, name, value;
    };
    // A quoted value keeps its spaces, while an unquoted one ends at the first space. An unclosed
    // quote runs to the end of the line. A leading '-' before the name is allowed. An empty name
    // finds nothing.
    const Case cases[] = {
        {u"/usr/bin/orv-setup X=\"a b\" c", u"x", u"a b"},
        {u"/usr/bin/orv-setup X=a b", u"X", u"a"},
        {u"/usr/bin/orv-setup X=", u"X", u""},
        {u"/usr/bin/orv-setup Y=\"unclosed value", u"y", u"unclosed value"},
        {u"/usr/bin/orv-setup -Supervisor=127.0.0.1:5902 -support", u"supervisor", u"127.0.0.1:5902"},
        {u"/usr/bin/orv-setup", u"X", u""},
        {u"\"/opt/my apps/X=no\" X=yes", u"X", u"yes"},
        {u"/usr/bin/orv-setup X=1", u"", u""},
    };
    for (const Case& c : cases) {
        Command_Line_Scope scope(c.line);
        EXPECT_EQ(Switch_Value(c.name), c.value) << Wide_To_Utf8(c.line);
    }
}

TEST(Switches, Presence)
{
    struct Case {
        std::u16string_view line, name;
        bool present;
    };
    // Either '-' or '/' marks a switch, and a switch that merely starts with the name still
    // counts. A bare word, or the program path even when quoted with "-support" inside, does not.
    const Case cases[] = {
        {u"/usr/bin/orv-setup -SUPPORT", u"support", true},
        {u"/usr/bin/orv-setup /Supportive", u"support", true},
        {u"/usr/bin/orv-setup -supportXY", u"support", true},
        {u"/usr/bin/orv-setup support", u"support", false},
        {u"/home/support/orv-setup", u"support", false},             // the program path never counts
        {u"\"/opt/my -support/orv\" -thinfont", u"support", false},
        {u"\"/opt/my -support/orv\" -thinfont", u"THINFONT", true},
        {u"/usr/bin/orv-setup -x", u"", false},
    };
    for (const Case& c : cases) {
        Command_Line_Scope scope(c.line);
        EXPECT_EQ(Switch_Present(c.name), c.present) << Wide_To_Utf8(c.line);
    }
}

TEST(Switches, ArgumentsJoinAsTyped)
{
    // Only arguments holding a space are quoted, and for name=value only the value part. The UTF-8
    // bytes of the last argument come out as one UTF-16 letter.
    EXPECT_EQ(Command_Line_From_Arguments({"/usr/bin/x", "Profile=My Office", "a b", "-c", "\xD7\x90"}),
              u"/usr/bin/x Profile=\"My Office\" \"a b\" -c \u05D0");
    Command_Line_Scope scope(Command_Line_From_Arguments({"/usr/bin/x", "Profile=My Office"}));
    // A joined line reads back through Switch_Value with the quotes gone.
    EXPECT_EQ(Switch_Value(u"profile"), u"My Office");
}

TEST(Switches, ProcessArgumentsStartWithTheProgram)
{
    std::vector<std::string> arguments = Process_Arguments();
    ASSERT_FALSE(arguments.empty());
    // Argument 0 is the running test program's own path.
    EXPECT_NE(arguments[0].find("platform_tests"), std::string::npos);
}
