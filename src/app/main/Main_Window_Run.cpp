#include "app/main/Main_Window_Run.h"

#include "app/main/TMain.h"
#include "platform/TqApplication.h"
#include "platform/TqBmpIcon.h"
#include "platform/os/TqTermination_Signals.h"
#include "ui/controls/Skin.h"
#include "ui/host/TqWindow_Host.h"

int Run_Main_Window()
{
    Application();
    // A signal closes the program the way the server's closing message does, so that the closing
    // sequence runs (once an installation that runs has ended). The handlers go in before the window
    // host's, which would otherwise take SIGINT and SIGTERM for itself.
    TMain* window = nullptr;
    TqTermination_Signals signals([&window](int) {
        if (window)
            window->Request_Close();
        else
            Application().Terminate();
    });
    const std::unique_ptr<TqWindow_Host> host = Open_Display_Host();
    if (!host)
        return Main_Window_No_Display;
    TDesign_Time_Icons icons(nullptr);
    Skin_Scroll_Size = 25;
    {
        TMain main;
        main.FormCreate({Read_Setup_Switches(), true, {}});
        main.FormShow();
        // Before this a signal only ends the loops: no session can have begun yet.
        window = &main;
        Application().Run();
        window = nullptr;
    }
    Set_Window_Host(nullptr);
    return 0;
}
