// The pace a session sends at, and what "Next" is answered with: an agent that asks nothing new
// gets the original chunks and packets; "Chunks=N" regroups the same chunks into larger bursts;
// "FreshFrames" answers with the screen as it is; "IdleHold=MS" holds an answer while nothing
// changes. Time is a stopped clock that the timers run on too.

#include "app/Fake_Channel.h"
#include "app/Fake_Desktop.h"
#include "app/remote/Tkvm_Frame_Reader.h"
#include "app/remote/Tkvm_Palette.h"
#include "app/remote/Tkvm_Remote.h"
#include "platform/TqApplication.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

namespace {

const Tkvm_Monitor Screen_Area{0, 0, 256, 128};

class Kvm_Pacing_Test : public ::testing::Test {
protected:
    Kvm_Pacing_Test() { Application().Set_Timer_Clock(&clock); }
    ~Kvm_Pacing_Test() override
    {
        session.reset();
        Application().Set_Timer_Clock(nullptr);
    }

    void Commands(const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands)
            video->Deliver(Kvm_Stream_First, command);
    }

    void New_Session()
    {
        session.reset();
        auto owned = std::make_unique<Fake_Channel>();
        video = owned.get();
        session = std::make_unique<Tkvm_Remote>(desktop, input, std::move(owned), "kvmControl_Ann", "kvmSession_Ann",
                                                nullptr, clock);
    }

    // The agent's side: every packet sent so far applied to its screen, and with ask_next "Next"
    // asked after each (at most limit packets); the packets applied.
    int Agent_Reads(bool ask_next, int limit = 10000)
    {
        int packets = 0;
        while (!video->sent.empty() && packets < limit) {
            const std::vector<Sent_Message> sent = std::move(video->sent);
            video->sent.clear();
            for (const Sent_Message& message : sent) {
                packet += message.Payload;
                if (message.Type != Kvm_Stream_Last)
                    continue;
                Tkvm_Frame_Info info;
                EXPECT_TRUE(reader.Apply(packet, info));
                packet.clear();
                last_tiles = info.Tiles;
                last_cursor_x = info.Cursor_X;
                ++packets;
                if (ask_next && packets < limit)
                    video->Deliver(Kvm_Stream_First, "Next");
            }
        }
        return packets;
    }

    // Moves time on tick by tick, the session's timers and the agent running; the packets applied.
    int Run_For(int64_t ms)
    {
        int packets = 0;
        for (int64_t t = 0; t < ms; t += Tkvm_Remote::Tick_Ms) {
            clock.Advance_Ms(Tkvm_Remote::Tick_Ms);
            Application().Process_Messages();
            packets += Agent_Reads(true);
        }
        return packets;
    }

    // The agent's screen is the customer's, as the palette shows it.
    bool Agent_Sees_The_Screen()
    {
        const Tkvm_Screen_Image image = desktop.Capture(Screen_Area);
        if (reader.Screen.Width != Screen_Area.Width || reader.Screen.Height != Screen_Area.Height)
            return false;
        for (int32_t y = 0; y < Screen_Area.Height; ++y)
            for (int32_t x = 0; x < Screen_Area.Width; ++x)
                if (reader.Screen.Row(y)[x] != Tkvm_Palette::Index_Of(image.Pixels[y * image.Stride + x]))
                    return false;
        return true;
    }

    TqClock clock{TqClock::Stopped};
    Fake_Desktop desktop{{Screen_Area}};
    Tkvm_Input input{desktop};
    Fake_Channel* video = nullptr;
    std::unique_ptr<Tkvm_Remote> session;
    Tkvm_Frame_Reader reader;
    std::string packet;
    int32_t last_tiles = 0;
    int32_t last_cursor_x = 0;
};

TEST_F(Kvm_Pacing_Test, NewCommandsChangeOnlyThePace)
{
    // A packet of 14 chunks (13 of 7,600 bytes and one of 1,200), then a small one.
    const std::string big = Noise(13 * 7600 + 1200, 7);
    struct Case {
        std::vector<std::string> commands;
        std::vector<size_t> bursts;  // chunks sent on "Next", then at each tick
        double interval;
    };
    const std::vector<Case> cases{
        {{}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.02},
        // Not commands of this system: the original pace.
        {{"chunks=4", "Chunks=", "Chunks=x4", "Chunks=-4", "Chunks=4 "}, std::vector<size_t>(14, 1), 0.02},
        {{"Chunks=3"}, {3, 3, 3, 3, 2}, 0.02},
        {{"Chunks=0"}, std::vector<size_t>(14, 1), 0.02},
        {{"Chunks=5000"}, {14}, 0.02},
        // "StreamSlower" halves a negotiated pace before it lengthens the tick.
        {{"Chunks=8", "StreamSlower", "StreamSlower"}, {2, 2, 2, 2, 2, 2, 2}, 0.02},
        {{"Chunks=2", "StreamSlower", "StreamSlower"}, std::vector<size_t>(14, 1), 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.commands));
        Tkvm_Input case_input{desktop};
        auto owned = std::make_unique<Fake_Channel>();
        const Fake_Channel& channel = *owned;
        Tkvm_Remote remote(desktop, case_input, std::move(owned), "kvmControl_Ann", "kvmSession_Ann", nullptr, clock);
        int captures = 0;
        remote.Capture_Frame = [&]() {
            auto made = std::make_unique<TqMemoryStream>();
            const std::string bytes = captures++ == 0 ? big : std::string(100, 'x');
            made->Write(bytes.data(), uint32_t(bytes.size()));
            return made;
        };
        for (const std::string& command : c.commands)
            remote.Video_Message(Kvm_Stream_First, command);
        remote.Video_Message(Kvm_Stream_First, "Next");
        std::vector<size_t> bursts{channel.sent.size()};
        while (remote.Stream_Timer().Timer_Is_ON() && bursts.size() < 100) {
            const size_t before = channel.sent.size();
            clock.Advance_Ms(Tkvm_Remote::Tick_Ms);
            remote.Stream_Timer_Que();
            bursts.push_back(channel.sent.size() - before);
        }
        EXPECT_EQ(bursts, c.bursts);
        EXPECT_NEAR(remote.Stream_Timer().Interval(), c.interval, 1e-9);
        // The same chunks, in the same order and of the same types, whatever the pace.
        std::string joined;
        std::vector<int> types;
        for (const Sent_Message& message : channel.sent) {
            joined += message.Payload;
            types.push_back(message.Type);
            EXPECT_EQ(message.To, u"kvmSession_Ann");
            EXPECT_LE(message.Payload.size(), 7600u);
        }
        EXPECT_TRUE(joined == big);
        std::vector<int> original(14, Kvm_Stream_Middle);
        original.front() = Kvm_Stream_First;
        original.back() = Kvm_Stream_Last;
        EXPECT_EQ(types, original);
        // The next packet was captured once the last chunk had gone.
        EXPECT_EQ(captures, 2);
        ASSERT_TRUE(remote.Pending());
        EXPECT_EQ(remote.Pending()->GetSize(), 100);
    }
}

TEST_F(Kvm_Pacing_Test, NoTickCarriesMoreThanTheNegotiatedChunksHoweverOftenNextComes)
{
    New_Session();
    session->Capture_Frame = [] {
        auto made = std::make_unique<TqMemoryStream>();
        made->Write(Noise(3 * 7600, 3).data(), 3 * 7600);
        return made;
    };
    ASSERT_TRUE(session->Start_Session("127.0.0.5", u"RemoteS1_x", u"profile"));
    Commands({"Chunks=8"});
    clock.Advance_Ms(Tkvm_Remote::Tick_Ms);
    video->sent.clear();
    // Packets of three chunks, asked for again as soon as each is whole.
    std::vector<size_t> per_tick;
    for (int tick = 0; tick < 4; ++tick) {
        for (int asked = 0; asked < 5; ++asked)
            video->Deliver(Kvm_Stream_First, "Next");
        session->Stream_Timer_Que();
        per_tick.push_back(video->sent.size());
        video->sent.clear();
        clock.Advance_Ms(Tkvm_Remote::Tick_Ms);
    }
    EXPECT_EQ(per_tick, (std::vector<size_t>{8, 8, 8, 8}));
}

TEST_F(Kvm_Pacing_Test, AFrameAnsweredAfterAChangeShowsIt)
{
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "FreshFrames" : "original");
        desktop.Paint(0, 0, 256, 128, 0x000000);
        New_Session();
        ASSERT_TRUE(session->Start_Session("127.0.0.5", u"RemoteS1_x", u"profile"));
        if (fresh)
            Commands({"FreshFrames"});
        EXPECT_EQ(Agent_Reads(false), 1);
        EXPECT_TRUE(Agent_Sees_The_Screen());

        // Nothing changed: the packet captured in advance goes as it is.
        clock.Advance_Ms(100);
        std::string advance = Stream_Content(*session->Pending());
        video->Deliver(Kvm_Stream_First, "Next");
        ASSERT_EQ(video->sent.size(), 1u);
        EXPECT_TRUE(video->sent[0].Payload == advance);
        EXPECT_EQ(Agent_Reads(false), 1);

        // A change after the advance capture, more than a tick later: the original answer is the
        // advance packet, and only the next frame shows the change.
        desktop.Paint(40, 40, 10, 10, 0xFFFFFF);
        clock.Advance_Ms(100);
        advance = Stream_Content(*session->Pending());
        video->Deliver(Kvm_Stream_First, "Next");
        ASSERT_EQ(video->sent.size(), 1u);
        EXPECT_EQ(video->sent[0].Payload == advance, !fresh);
        EXPECT_EQ(Agent_Reads(false), 1);
        EXPECT_EQ(Agent_Sees_The_Screen(), fresh);
        if (!fresh) {
            video->Deliver(Kvm_Stream_First, "Next");
            EXPECT_EQ(Agent_Reads(false), 1);
            EXPECT_TRUE(Agent_Sees_The_Screen());
            continue;
        }
        // A change within a tick of the advance capture is answered with that capture; the next
        // answer, later, joins that change's tile to the newer one's.
        desktop.Paint(100, 40, 10, 10, 0xFF0000);
        video->Deliver(Kvm_Stream_First, "Next");
        EXPECT_EQ(Agent_Reads(false), 1);
        EXPECT_FALSE(Agent_Sees_The_Screen());
        desktop.Paint(200, 70, 10, 10, 0x00FF00);
        clock.Advance_Ms(100);
        video->Deliver(Kvm_Stream_First, "Next");
        EXPECT_EQ(Agent_Reads(false), 1);
        EXPECT_EQ(last_tiles, 2);
        EXPECT_TRUE(Agent_Sees_The_Screen());
    }
}

TEST_F(Kvm_Pacing_Test, AnIdleSessionSendsOnlyTheBoundedKeepAliveAnswers)
{
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "IdleHold" : "original");
        New_Session();
        ASSERT_TRUE(session->Start_Session("127.0.0.5", u"RemoteS1_x", u"profile"));
        // Beyond the cap: held for a second.
        if (hold)
            Commands({"FreshFrames", "IdleHold=5000"});
        EXPECT_EQ(Agent_Reads(true, 1000), hold ? 1 : 1000);
        if (!hold) {
            // Without the hold every "Next" is answered at once, empty: the agent would spin.
            continue;
        }
        // Five seconds of an unchanged screen: one empty answer a second.
        const int idle = Run_For(5000);
        EXPECT_GE(idle, 4);
        EXPECT_LE(idle, 5);
        EXPECT_EQ(last_tiles, 0);
        // The first change after the idle spell goes out at the next tick.
        Run_For(300);
        desktop.Paint(8, 8, 4, 4, 0xFFFFFF);
        EXPECT_EQ(Run_For(Tkvm_Remote::Tick_Ms), 1);
        EXPECT_EQ(last_tiles, 1);
        EXPECT_TRUE(Agent_Sees_The_Screen());
        // A cursor that moved is a change too.
        Run_For(300);
        desktop.cursor_x = 90;
        EXPECT_EQ(Run_For(Tkvm_Remote::Tick_Ms), 1);
        EXPECT_EQ(last_cursor_x, 90);
    }
}

TEST_F(Kvm_Pacing_Test, AHeldAnswerGoesOutAsSoonAsTheDesktopReportsAChange)
{
    desktop.reports_changes = true;
    New_Session();
    ASSERT_TRUE(session->Start_Session("127.0.0.5", u"RemoteS1_x", u"profile"));
    Commands({"FreshFrames", "IdleHold=1000"});
    EXPECT_EQ(Agent_Reads(true, 2), 1);
    ASSERT_EQ(desktop.watching, 1);

    // A painting is answered from the loop's queue, with no timer due: the clock has not moved.
    desktop.Paint(8, 8, 4, 4, 0xFFFFFF);
    Application().Process_Messages();
    EXPECT_EQ(Agent_Reads(true, 2), 1);
    EXPECT_EQ(last_tiles, 1);
    EXPECT_TRUE(Agent_Sees_The_Screen());
    // So is the pointer moved by the agent.
    input.Inject_Mouse_Event(Encode_Mouse({70, 20, qe_Mouse_None, 0}));
    Application().Process_Messages();
    EXPECT_EQ(Agent_Reads(false), 1);
    EXPECT_EQ(last_cursor_x, 70);
    // A painting between an answer and the next "Next", which no watch heard, goes at once too.
    desktop.Paint(100, 40, 4, 4, 0xFF0000);
    Application().Process_Messages();
    video->Deliver(Kvm_Stream_First, "Next");
    EXPECT_EQ(Agent_Reads(false), 1);
    EXPECT_EQ(last_tiles, 1);
    EXPECT_TRUE(Agent_Sees_The_Screen());
    video->Deliver(Kvm_Stream_First, "Next");
    // A cursor that another program moved, which the desktop does not report, goes at the next look.
    desktop.cursor_x = 90;
    EXPECT_EQ(Run_For(Tkvm_Remote::Tick_Ms), 1);
    EXPECT_EQ(last_cursor_x, 90);

    // The watch ends with the held answer, and with a session freed while it holds.
    ASSERT_EQ(desktop.watching, 1);
    session.reset();
    EXPECT_EQ(desktop.watching, 0);
    desktop.Paint(8, 8, 4, 4, 0x000000);
    Application().Process_Messages();
}

}  // namespace
