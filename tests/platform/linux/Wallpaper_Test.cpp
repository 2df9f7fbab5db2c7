/*
 * Tests removing the desktop picture with Desktop_Wallpaper(false) and putting it back with
 * Desktop_Wallpaper(true), in three ways. First, a shell script named gsettings, placed first on
 * PATH, records the calls GNOME gets. Next, real gsettings over a key file shows that a probe
 * process killed while the picture is removed leaves the settings empty, and that a later
 * "restore" run fills them in again. Last, under the fixture's own X server, a red pixmap on the
 * root window is checked pixel by pixel.
 */
#include "platform/os/Wallpaper.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Xvfb_Test.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A stand-in for gsettings: "get" answers a picture, and every call is appended to calls.txt.
constexpr const char* Fake_Gsettings = R"sh(#!/bin/sh
echo "$*" >> "$(dirname "$0")/calls.txt"
[ "$1" = get ] && echo "'file:///pictures/sea.jpg'"
exit 0
)sh";

TEST(Wallpaper, KnownDesktopsRemoveAndRestoreTheirSetting)
{
    // The script answers every "get" with the same picture, so the restore below sets that one
    // picture on both keys.
    Temp_Folder tools;
    std::ofstream(tools.Path() / "gsettings") << Fake_Gsettings;
    // Mode 0755 makes the script executable; without it the PATH lookup could not run it.
    std::filesystem::permissions(tools.Path() / "gsettings", std::filesystem::perms(0755));
    Env_Scope env;
    env.Set("PATH", tools.Path().string() + ":/usr/bin:/bin");
    // GNOME follows another name in the colon-separated value, and the calls expected below are
    // GNOME's.
    env.Set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    env.Set("XDG_RUNTIME_DIR", tools.Path().string());

    Desktop_Wallpaper(false);
    Desktop_Wallpaper(true);
    std::ifstream in(tools.Path() / "calls.txt");
    // Reads the whole of calls.txt, one line per call, in the order the calls were made.
    const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each key is read before it is blanked; the restore then sets both keys to the text those
    // reads gave back.
    EXPECT_EQ(calls,
              "get org.gnome.desktop.background picture-uri\n"
              "set org.gnome.desktop.background picture-uri ''\n"
              "get org.gnome.desktop.background picture-uri-dark\n"
              "set org.gnome.desktop.background picture-uri-dark ''\n"
              "set org.gnome.desktop.background picture-uri 'file:///pictures/sea.jpg'\n"
              "set org.gnome.desktop.background picture-uri-dark 'file:///pictures/sea.jpg'\n");
}

std::string Gsettings_Get(const std::string& key)
{
    std::string value;
    FILE* pipe = popen(("gsettings get org.gnome.desktop.background " + key).c_str(), "r");
    for (int c; pipe && (c = fgetc(pipe)) != EOF;)
        if (c != '\n')
            value.push_back(char(c));
    if (pipe)
        pclose(pipe);
    return value;
}

// GNOME keeps its picture only in the user's settings (here in a key file of the test's own), so a run
// killed during a session leaves them empty; the next start puts the picture back.
TEST(Wallpaper, APictureTakenFromTheSettingsComesBackAtTheStartAfterACrash)
{
    Temp_Folder config, runtime;
    Env_Scope env;
    // The keyfile backend keeps settings in a file under XDG_CONFIG_HOME, so the settings live in
    // the temporary folder.
    env.Set("GSETTINGS_BACKEND", "keyfile");
    env.Set("XDG_CONFIG_HOME", config.Path().string());
    env.Set("XDG_RUNTIME_DIR", runtime.Path().string());
    env.Set("XDG_CURRENT_DESKTOP", "GNOME");
    // system returns 0 only when both set commands succeed, because && runs the second only after
    // the first.
    ASSERT_EQ(std::system("gsettings set org.gnome.desktop.background picture-uri \"'file:///pictures/sea.jpg'\" && "
                          "gsettings set org.gnome.desktop.background picture-uri-dark \"'file:///pictures/night.jpg'\""),
              0);

    Child_Process session({ORV_PLATFORM_PROBE, "wallpaper"});
    // The probe prints "removed" once it has cleared the picture, so both keys are checked only
    // after that point.
    ASSERT_EQ(session.Read_Line(), "removed");
    EXPECT_EQ(Gsettings_Get("picture-uri"), "''");
    EXPECT_EQ(Gsettings_Get("picture-uri-dark"), "''");
    // SIGKILL cannot be caught, so the probe gets no chance to put the picture back.
    kill(session.Pid(), SIGKILL);
    // 137 is 128 plus SIGKILL's number, 9.
    EXPECT_EQ(session.Wait(), 128 + SIGKILL);
    EXPECT_EQ(Gsettings_Get("picture-uri"), "''");

    Child_Process next_start({ORV_PLATFORM_PROBE, "restore"});
    EXPECT_EQ(next_start.Wait(), 0);
    EXPECT_EQ(Gsettings_Get("picture-uri"), "'file:///pictures/sea.jpg'");
    EXPECT_EQ(Gsettings_Get("picture-uri-dark"), "'file:///pictures/night.jpg'");
    // Put back once: nothing is left to restore over a picture the user chooses later.
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

// Reads the pixel at (2,2) of the root window, keeping its low 24 bits. If XGetImage fails it
// returns ~0ul, which is larger than any masked value and so never matches an expected colour.
unsigned long Root_Pixel(Display* display)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), 2, 2, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : ~0ul;
    if (image)
        XDestroyImage(image);
    return pixel;
}

class Wallpaper_On_X : public Xvfb_Test {};

// The desktop's picture: a red pixmap on the root window, published under each name setters use,
// and once not published at all, which cannot be read back and so must stay untouched.
TEST_F(Wallpaper_On_X, PlainRootWindowAndThenThePictureBack)
{
    // The desktop variable is removed so that no desktop-specific path applies; only the root
    // window's own properties are left.
    env.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    Temp_Folder runtime;
    env.Set("XDG_RUNTIME_DIR", runtime.Path().string());
    Display* display = XOpenDisplay(x->Display().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    // The pixmap has the screen's default depth so it can serve as the root window's background.
    const Pixmap picture = XCreatePixmap(display, root, 8, 8, unsigned(DefaultDepth(display, 0)));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XSetForeground(display, gc, 0xFF0000);
    XFillRectangle(display, picture, gc, 0, 0, 8, 8);

    struct Case {
        const char* property;  // null: not published
        unsigned long while_removed;
    };
    // A pixmap published under either name is removed (black) while the picture is away. An
    // unpublished one stays red.
    for (const Case& test : {Case{"_XROOTPMAP_ID", 0x000000}, Case{"ESETROOT_PMAP_ID", 0x000000},
                             Case{nullptr, 0xFF0000}}) {
        SCOPED_TRACE(test.property ? test.property : "not published");
        // Deletes both names first, so a property set in the previous round cannot leak into this
        // one.
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            XDeleteProperty(display, root, XInternAtom(display, name, False));
        if (test.property)
            XChangeProperty(display, root, XInternAtom(display, test.property, False), XA_PIXMAP, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&picture), 1);
        XSetWindowBackgroundPixmap(display, root, picture);
        // XClearWindow repaints the root with its new background, and XSync waits for the server
        // before the pixel is read.
        XClearWindow(display, root);
        XSync(display, False);
        ASSERT_EQ(Root_Pixel(display), 0xFF0000u);

        Desktop_Wallpaper(false);
        EXPECT_EQ(Root_Pixel(display), test.while_removed);
        Desktop_Wallpaper(true);
        EXPECT_EQ(Root_Pixel(display), 0xFF0000u);
    }

    XFreeGC(display, gc);
    XCloseDisplay(display);
}

}  // namespace
