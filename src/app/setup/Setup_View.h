#pragma once
// What the setup controller asks of the window that shows it: pages by name, the status bar, the
// catalog page's texts and its continue button, the install page's four progress lines, its install
// button, message boxes, and the message loop. The main window implements it with its controls; the
// silent mode of orv-setup implements it on the terminal.

#include "data/TqTable_Statusbar_Msg.h"

#include <string>
#include <string_view>

// The style of an install progress line: waiting (plain), running (highlighted) or done.
enum class TSetup_Line_State { Waiting, Running, Done };

class TSetup_View {
public:
    virtual ~TSetup_View() = default;

    // Selects the page of that name: "step0", "password", "catalog", "agreement", "install", "support".
    virtual void Select_Page(std::u16string_view name) = 0;
    // Presses exactly the menu button of the category (0: none).
    virtual void Show_Menu_Category(int category) = 0;
    // The status bar's sink: the server client's lines and the controller's own.
    virtual void Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                        double total) = 0;
    // The catalog page: its help line above the grid, the description below it, the rows shown again.
    virtual void Set_Catalog_Help(const std::u16string& text) = 0;
    virtual void Set_Catalog_About(const std::u16string& text) = 0;
    virtual void Refresh_Catalog() = 0;
    virtual void Enable_Catalog_Continue(bool enabled) = 0;
    // The install page: line 0 is the title line, lines 1..4 the numbered steps.
    virtual void Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state) = 0;
    virtual void Enable_Install(bool enabled) = 0;
    // The folder edit and the shortcut check boxes, as the controller set them.
    virtual void Show_Install_Options() = 0;
    // While an installation runs the menu, the title bar's buttons and the install page wait.
    virtual void Lock_Interface(bool locked) = 0;
    virtual void Message_Box(const std::u16string& title, const std::u16string& text) = 0;
    // Lets pending window messages run, so that a change shows at once.
    virtual void Process_Messages() = 0;
};
