#pragma once
// The setup controller's view in silent mode: the terminal. Each installation step is printed as a
// line as it starts; on a terminal the transfers show a progress bar that one line keeps rewriting,
// elsewhere (a pipe, a log file) only the steps are printed. Errors are not printed as they come:
// the first one is kept, and the program ends with it as its one line.

#include "app/setup/Setup_View.h"

#include <cstdio>
#include <string>

class TSilent_View : public TSetup_View {
public:
    // Progress bars only when bar is set (the output is a terminal).
    TSilent_View(std::FILE* out, bool bar);

    // The first error line or message box text; empty when there was none.
    const std::u16string& First_Error() const { return First_Error_; }

    void Select_Page(std::u16string_view) override {}
    void Show_Menu_Category(int) override {}
    void Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                double total) override;
    void Set_Catalog_Help(const std::u16string&) override {}
    void Set_Catalog_About(const std::u16string&) override {}
    void Refresh_Catalog() override {}
    void Enable_Catalog_Continue(bool) override {}
    void Set_Install_Line(int line, const std::u16string& text, TSetup_Line_State state) override;
    void Enable_Install(bool) override {}
    void Show_Install_Options() override {}
    void Lock_Interface(bool) override {}
    void Message_Box(const std::u16string& title, const std::u16string& text) override;
    void Process_Messages() override;

    // Ends a progress bar line, so that what follows starts on a line of its own.
    void End_Bar();

private:
    void Keep_Error(const std::u16string& text);
    void Print_Line(const std::u16string& text);

    std::FILE* Out_;
    bool Bar_;
    bool Bar_Shown_ = false;
    std::u16string First_Error_;
    std::u16string Last_Line_;
};

// A progress bar of the width for a percentage: "[#####.....]  50%".
std::string Progress_Bar(double percent, int width);
