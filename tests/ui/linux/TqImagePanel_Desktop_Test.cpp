// What the image panel asks of the Linux desktop: the editor it names for a picture's type, and a copy
// of the screen, which fails clearly without a display.

#include "Image_Panel_Fixture.h"

#include "support/Env_Scope.h"
#include "support/Wait_Until.h"

#include <filesystem>
#include <fstream>
#include <iterator>

TEST_F(Image_Panel_Test, EditingOpensTheLoadedFileWithTheUsersEditor)
{
    const std::filesystem::path opened = folder.Path() / "opened.txt";
    const std::filesystem::path editor = folder.Path() / "editor";
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '"
                          << opened.string() << ".part' '" << opened.string() << "'\n";
    // owner_all includes the execute bit that the script needs in order to run.
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    // The desktop's editor for the picture's type, as xdg-mime finds it.
    Env_Scope env;
    // With XDG_CURRENT_DESKTOP unset, xdg-mime's lookup is decided by the plain mimeapps.list
    // written below in XDG_CONFIG_HOME.
    env.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    env.Set("XDG_DATA_HOME", (folder.Path() / "data").string());
    env.Set("XDG_CONFIG_HOME", (folder.Path() / "config").string());
    std::filesystem::create_directories(folder.Path() / "data" / "applications");
    std::filesystem::create_directories(folder.Path() / "config");
    // Both BMP MIME types are mapped to the same entry, because a .bmp may be typed as either one,
    // and %f hands the editor the file's path.
    std::ofstream(folder.Path() / "data" / "applications" / "orv-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Editor\nMimeType=image/bmp;image/x-ms-bmp;\nExec=" << editor.string()
        << " %f\n";
    std::ofstream(folder.Path() / "config" / "mimeapps.list")
        << "[Default Applications]\nimage/bmp=orv-editor.desktop\nimage/x-ms-bmp=orv-editor.desktop\n";
    // The space in the name checks that the editor receives the whole path as a single argument.
    const std::u16string file = Write("edit me.bmp", Bmp_File(1, 1, {0}, 1, 1));
    ASSERT_TRUE(panel.Load_Image_From_File(file));
    panel.Menu_Click(u"edit_image");
    ASSERT_TRUE(Wait_Until([&] { return std::filesystem::exists(opened); }));
    std::ifstream in(opened);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), (folder.Path() / "edit me.bmp").string());
}

TEST_F(Image_Panel_Test, CapturingWithoutADisplayFailsClearlyAndKeepsThePicture)
{
    Env_Scope env;
    // Without DISPLAY there is no screen to copy, so the capture must fail.
    env.Set("DISPLAY", std::nullopt);
    panel.OnChange = [&] { ++changes; };
    panel.Manage_Bitmap(std::make_unique<TBitmap>(Solid_Bitmap(5, 5, 0x00FF00)));
    EXPECT_FALSE(panel.Capture_Desktop_Image());
    ASSERT_TRUE(panel.Contains_Image());
    EXPECT_EQ(panel.Picture()->Width(), 5);
    panel.Menu_Click(u"capture_screen");
    // The menu's capture shows one message box, and OnChange is never called because the 5×5
    // picture is kept.
    EXPECT_EQ(boxes->Texts.size(), 1u);
    EXPECT_EQ(changes, 0);
}
