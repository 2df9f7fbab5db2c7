// orv-agent.exe, the Windows build of the agent's viewer, under Wine against the Linux orv-server and a
// customer in this process on an Xvfb desktop of its own: the chosen agent's frames, click, typed keys
// and clipboard reach the customer as with the Linux agent, and "Terminate" ends the session. The
// Windows program is ORV_WINDOWS_AGENT; without a Windows build or without Wine the test says so and
// skips.

#include "e2e/Remote_Control_Fixture.h"
#include "wine/Wine_Program.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Wine_Agent_Test : public Remote_Control_Fixture {
protected:
    void SetUp() override
    {
        if (const std::string why = Why_Not_Runnable("ORV_WINDOWS_AGENT", "orv-agent"); !why.empty())
            GTEST_SKIP() << why;
        Remote_Control_Fixture::SetUp();
    }
    std::vector<std::string> Agent_Command() const override
    {
        return Wine_Argv(Environment("ORV_WINDOWS_AGENT"), {});
    }
    std::string Agent_Path(const fs::path& path) const override { return Windows_Path(path); }
};

TEST_F(Wine_Agent_Test, TheChosenAgentOnWindowsSeesTheScreenAndControlsIt)
{
    Show_Target(100, 100);
    desktop->Set_Clipboard_Text(u"customer's text");
    customer->Connect_To_Agent(u"Ann");
    const Program_Result agent = Run_Agent("Ann", {"--frames", "3", "--click", "150,120", "--type", "Hi there!",
                                                   "--clipboard", "from Ann", "--share-clipboard", "--terminate"});
    ASSERT_EQ(agent.Status, 0) << agent.Error;
    EXPECT_NE(agent.Output.find("clipboard: customer's text\n"), std::string::npos) << agent.Output;
    const size_t frames = agent.Output.find("frames: ");
    ASSERT_NE(frames, std::string::npos) << agent.Output;
    EXPECT_GE(std::atoi(agent.Output.c_str() + frames + 8), 3);
    EXPECT_GT(fs::file_size(temp_.Path() / "Ann" / "frame-0003.png"), 0u);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(customer->Session(1));
    EXPECT_EQ(Target_Events(), (std::vector<std::string>{"click 50,20", "Hi there!"}));
    EXPECT_EQ(desktop->Clipboard_Text(), u"from Ann");
}

}  // namespace
