#pragma once
// Several pages, one shown at a time, chosen by name (ActivePageName; names compare without ASCII
// case). With its user interface on it shows a line of tabs above the page; the application turns it
// off on its main page control and switches pages by name only.

#include "ui/pages/TqPage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TqPageControl;

// One page of a page control; the control owns the page.
class TQpcItem {
public:
    const std::u16string& Name() const { return FName; }
    // Normalised like a button name; the page is named after it with "_Layer".
    void Set_Name(std::u16string_view Name);
    std::u16string Title;  // markup
    std::u16string Translated_Caption;
    std::u16string Bmp_Icon;
    bool Visible = true;
    bool Auto_Translate = true;
    TqPage* Page() const { return FPage.get(); }
    int32_t SelfWidth_ = 0;

private:
    friend class TqPageControl;
    std::u16string FName;
    std::unique_ptr<TqPage> FPage;
};

using Tqpc_ShowPageEvent = std::function<void(const std::u16string& PageName, TqPageControl* Sender)>;
using Tqpc_StrRightClickEvent = std::function<void(TQpcItem* HPC_Item, TqPageControl* HPC_Comp)>;

class TqPageControl : public TORV_Control {
public:
    static constexpr int Max_Pages = 31;

    // 400 x 200.
    explicit TqPageControl(TComponent* owner);
    ~TqPageControl() override;

    const std::vector<std::unique_ptr<TQpcItem>>& Pages() const { return FPages; }
    // A new page at the end; none when the control holds 31.
    TQpcItem* Add_Page(std::u16string_view Name, const std::u16string& Title, std::u16string_view Bmp_Icon = {});

    bool BorderLine = true;
    Tqpc_ShowPageEvent OnPageActive;
    Tqpc_StrRightClickEvent OnRightClick;
    bool rt_UserInt_Enabled() const { return FUserInt_Enabled; }
    void Set_rt_UserInt_Enabled(bool Enabled);

    // The lower-case name of the page shown, empty for none.
    std::u16string ActivePageName() const;
    // Selects the visible page of that name and focuses the control; an unknown name changes nothing.
    void Set_ActivePageName(std::u16string_view Name);
    void GlobalInit();
    void Select_Page(int Index);
    int PageIndex() const { return PageIndex_; }
    // A change of pages or size waits for GlobalInit (by timer, or before the next selection).
    bool Init_Pending() const { return Init_Timer_Is_ON_Flag_; }
    int32_t Tabs_Line_Height() const { return Tabs_Line_Height_; }
    // The page's rectangle within the control.
    TRect Page_Bounds() const;

    void SetFocus() override;
    uint16_t Recommended_Height() override;
    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Timer_Event(uint32_t TimerID) override;
    void Resized() override;

private:
    bool Any_Visible() const;
    void Run_Pending_Init();
    void Pages_Changed();
    // The tabs' spans (scaled to fit) and whether they were scaled.
    bool Lay_Tabs();
    int Tab_At(int32_t X) const;
    void Paint_Tab(TCanvas& Canvas, const TQpcItem& Item, bool Current, bool Scaled);

    std::vector<std::unique_ptr<TQpcItem>> FPages;
    int PageIndex_ = -1;
    TQpcItem* CurrPagePtr_ = nullptr;
    bool Init_Timer_Is_ON_Flag_ = false;
    int32_t Tabs_Line_Height_ = 30;
    bool FUserInt_Enabled = true;
    std::vector<int32_t> Tab_Left_;
};
