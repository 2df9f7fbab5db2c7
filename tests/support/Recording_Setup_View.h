#pragma once
// A setup view that records what the controller showed: pages, status lines, message boxes, the
// catalog page's texts and buttons, and the install lines with their states.

#include "app/setup/Setup_View.h"

#include <functional>
#include <string>
#include <vector>

struct Recording_Setup_View : TSetup_View {
    std::vector<std::u16string> Pages;
    std::vector<std::u16string> Errors;
    std::vector<std::u16string> Boxes;  // "TITLE: TEXT"
    int Menu_Down = -1;
    std::u16string Help;
    std::u16string About;
    bool Continue_Enabled = false;
    bool Install_Enabled = false;
    int Locks = 0;  // Lock_Interface(true) minus Lock_Interface(false)
    std::u16string Lines[5];
    TSetup_Line_State States[5] = {};
    // Each step line as it started running, in order.
    std::vector<std::u16string> Started;

    std::u16string Page() const { return Pages.empty() ? std::u16string() : Pages.back(); }

    void Select_Page(std::u16string_view name) override { Pages.emplace_back(name); }
    void Show_Menu_Category(int category) override { Menu_Down = category; }
    void Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double, double) override
    {
        if (purpose == qe_ErrorMsg)
            Errors.push_back(note);
    }
    void Set_Catalog_Help(const std::u16string& text) override { Help = text; }
    void Set_Catalog_About(const std::u16string& text) override { About = text; }
    void Refresh_Catalog() override {}
    void Enable_Catalog_Continue(bool enabled) override { Continue_Enabled = enabled; }
    void Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state) override
    {
        if (state == TSetup_Line_State::Running && (States[line] != state || Lines[line] != text))
            Started.push_back(text);
        Lines[line] = text;
        States[line] = state;
    }
    void Enable_Install(bool enabled) override { Install_Enabled = enabled; }
    void Show_Install_Options() override {}
    void Lock_Interface(bool locked) override { Locks += locked ? 1 : -1; }
    void Message_Box(const std::u16string& title, const std::u16string& text) override
    {
        Boxes.push_back(title + u": " + text);
    }
    // What a user does while the controller lets messages run (clicks in the middle of its work).
    std::function<void()> During_Messages;
    void Process_Messages() override
    {
        if (During_Messages)
            During_Messages();
    }
};
