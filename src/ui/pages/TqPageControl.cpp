/*
 * Implements a tabbed container whose items each own a TqPage parented to the control and created
 * hidden. Adding pages or toggling the tab strip only marks initialization pending and starts
 * Init_Timer; GlobalInit then measures the strip height, translates captions, sizes every page and
 * selects one. Methods needing a settled state call Run_Pending_Init first. Each paint lays the
 * tabs out afresh, and clicks on the strip are hit-tested against those positions to select a page
 * or raise OnRightClick.
 */
#include "ui/pages/TqPageControl.h"

#include "platform/Text.h"
#include "ui/buttons/Button_Icon.h"
#include "ui/buttons/Caption_Font.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>

namespace {

// Init_Timer runs GlobalInit; Bounds_Timer re-bounds the pages after a resize.
constexpr uint32_t Init_Timer = 10;
constexpr uint32_t Bounds_Timer = 11;
constexpr TColor Tab_Line = 0x7E6729;
// The current tab is filled with Current_Tab_Face and its bottom edge redrawn in
// Current_Tab_Opening, so it looks open onto its page.
constexpr TColor Current_Tab_Face = 0xF2F2F2;
constexpr TColor Current_Tab_Opening = 0xEBEBEB;
// Icons taller than this don't grow the tab strip further.
constexpr int32_t Max_Icon_Height = 70;

}  // namespace

void TQpcItem::Set_Name(std::u16string_view Name)
{
    // The page is named after the normalised item name with a _Layer suffix.
    FName = Identifier_Text(Name);
    if (FPage)
        FPage->Set_Name(FName + u"_Layer");
}

TqPageControl::TqPageControl(TComponent* owner) : TORV_Control(owner)
{
    SetBounds(0, 0, 400, 200);
}

TqPageControl::~TqPageControl()
{
    // Pages, each parented to this control, are released in the destructor body, before the base
    // control is torn down.
    FPages.clear();
}

TQpcItem* TqPageControl::Add_Page(std::u16string_view Name, const std::u16string& Title, std::u16string_view Bmp_Icon)
{
    // Null once Max_Pages pages exist.
    if (int(FPages.size()) >= Max_Pages)
        return nullptr;
    auto item = std::make_unique<TQpcItem>();
    // The page has no owner component; the item's unique_ptr frees it.
    item->FPage = std::make_unique<TqPage>(nullptr);
    item->FPage->Set_Visible(false);
    item->FPage->Set_Parent(this);
    item->Set_Name(Name);
    item->Title = Title;
    item->Bmp_Icon = Lower_Text(Bmp_Icon);
    FPages.push_back(std::move(item));
    Pages_Changed();
    return FPages.back().get();
}

void TqPageControl::Set_rt_UserInt_Enabled(bool Enabled)
{
    FUserInt_Enabled = Enabled;
    Pages_Changed();
}

std::u16string TqPageControl::ActivePageName() const
{
    return CurrPagePtr_ ? Lower_Text(CurrPagePtr_->Name()) : std::u16string();
}

void TqPageControl::Set_ActivePageName(std::u16string_view Name)
{
    if (!Any_Visible())
        return;
    // Pending init runs first so page index and bounds are current. A hidden page with the name is
    // not selected, but focus is still set on the current page.
    Run_Pending_Init();
    for (size_t i = 0; i < FPages.size(); ++i) {
        if (!Same_Text(FPages[i]->Name(), Name))
            continue;
        if (FPages[i]->Visible)
            Select_Page(int(i));
        SetFocus();
        return;
    }
}

TRect TqPageControl::Page_Bounds() const
{
    // With the strip off the page covers the whole control; with BorderLine it is inset by one
    // pixel left, right and bottom.
    const int32_t t = Tabs_Line_Height_;
    if (!FUserInt_Enabled)
        return {0, 0, Width(), Height()};
    if (BorderLine)
        return {1, t, Width() - 1, Height() - 1};
    return {0, t, Width(), Height()};
}

void TqPageControl::GlobalInit()
{
    // Called directly, it cancels the pending timer so the work isn't repeated.
    Kill_Timer(Init_Timer);
    Init_Timer_Is_ON_Flag_ = false;
    if (FPages.empty()) {
        PageIndex_ = -1;
        CurrPagePtr_ = nullptr;
        return;
    }
    // Example: text height 16 and a 48-pixel icon give 20 after clamping, then 48, so the strip is
    // 58.
    int32_t t = std::clamp<int32_t>(Text_Height(true), 20, 70);
    for (const auto& item : FPages)
        if (const TBitmap* icon = Library_Icon(item->Bmp_Icon, false))
            t = std::max(t, std::min(int32_t(icon->Height()), Max_Icon_Height));
    Tabs_Line_Height_ = t + 10;
    const TRect bounds = Page_Bounds();
    for (const auto& item : FPages) {
        item->Translated_Caption = item->Auto_Translate ? Translate(item->Title) : item->Title;
        item->Page()->Set_Visible(false);
        item->Page()->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
    if (Any_Visible())
        Repaint(false);
    // The stored index is clamped there, so -1 falls back to the first page.
    Select_Page(PageIndex_);
}

void TqPageControl::Select_Page(int Index)
{
    if (!Any_Visible()) {
        PageIndex_ = -1;
        CurrPagePtr_ = nullptr;
        Repaint(false);
        return;
    }
    // Example: index 7 with three items clamps to 2; if item 2 is hidden the first visible item is
    // taken.
    Index = std::clamp(Index, 0, int(FPages.size()) - 1);
    if (!FPages[size_t(Index)]->Visible)
        for (size_t i = 0; i < FPages.size(); ++i)
            if (FPages[i]->Visible) {
                Index = int(i);
                break;
            }
    for (size_t i = 0; i < FPages.size(); ++i)
        if (int(i) != Index)
            FPages[i]->Page()->Set_Visible(false);
    PageIndex_ = Index;
    CurrPagePtr_ = FPages[size_t(Index)].get();
    Repaint(false);
    const TRect bounds = Page_Bounds();
    TqPage* page = CurrPagePtr_->Page();
    page->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    page->Set_Visible(true);
    Application().Process_Messages();
    // A fresh count, so that the page lays itself out again at every selection.
    page->Locate_Child_Controls(true);
}

void TqPageControl::SetFocus()
{
    Run_Pending_Init();
    if (!CurrPagePtr_)
        return;
    try {
        // The handler and message processing run before focusing, so CurrPagePtr_ is checked again
        // in case either cleared it.
        if (OnPageActive)
            OnPageActive(Lower_Text(CurrPagePtr_->Name()), this);
        Application().Process_Messages();
        if (!CurrPagePtr_ || !Can_Focus_Now())
            return;
        const std::vector<TWinControl*> stops = CurrPagePtr_->Page()->Tab_Order_List();
        // Focus goes to the first stop in the page's tab order; exceptions are swallowed.
        if (!stops.empty())
            stops.front()->SetFocus();
    } catch (...) {
    }
}

uint16_t TqPageControl::Recommended_Height()
{
    int32_t height = 0;
    for (const auto& item : FPages)
        height = std::max<int32_t>(height, item->Page()->Recommended_Height());
    // The strip and its border pixel count only when the strip is shown.
    if (FUserInt_Enabled)
        height += Tabs_Line_Height_ + (BorderLine ? 1 : 0);
    return uint16_t(std::clamp(height, 0, 65535));
}

bool TqPageControl::Any_Visible() const
{
    return std::any_of(FPages.begin(), FPages.end(), [](const auto& item) { return item->Visible; });
}

void TqPageControl::Run_Pending_Init()
{
    if (Init_Timer_Is_ON_Flag_)
        GlobalInit();
}

void TqPageControl::Pages_Changed()
{
    // The flag lets Run_Pending_Init do the work before the timer fires.
    Init_Timer_Is_ON_Flag_ = true;
    Start_Timer(Init_Timer, 60);
}

void TqPageControl::Timer_Event(uint32_t TimerID)
{
    if (TimerID == Init_Timer) {
        GlobalInit();
    } else if (TimerID == Bounds_Timer) {
        const TRect bounds = Page_Bounds();
        for (const auto& item : FPages)
            item->Page()->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
}

void TqPageControl::Resized()
{
    // A resize also marks init pending, so the next Run_Pending_Init redoes the full init.
    Init_Timer_Is_ON_Flag_ = true;
    Start_Timer(Bounds_Timer, 40);
}

bool TqPageControl::Lay_Tabs()
{
    TCanvas* canvas = Measure_Canvas();
    if (canvas)
        Set_Caption_Font(*canvas);
    int32_t total = 0;
    for (const auto& item : FPages) {
        item->SelfWidth_ = 0;
        if (!item->Visible)
            continue;
        // A visible tab is its caption width plus 20, plus its icon's width; hidden items get 0.
        item->SelfWidth_ = Measure_Text(item->Translated_Caption, true, 0, false).cx + 20;
        if (const TBitmap* icon = Library_Icon(item->Bmp_Icon, false))
            item->SelfWidth_ += icon->Width();
        total += item->SelfWidth_;
    }
    // Tabs wider than the control less 5 are scaled proportionally, each at least 50. Example:
    // width 305 with tabs of 200 and 400 scales them by 300/600 to 100 and 200.
    const bool scaled = total > Width() - 5 && total > 0;
    if (scaled)
        for (const auto& item : FPages)
            if (item->Visible)
                item->SelfWidth_ = std::max(int32_t(int64_t(item->SelfWidth_) * (Width() - 5) / total), 50);
    Tab_Left_.assign(FPages.size(), 0);
    // Tabs start 5 pixels from the leading edge; Tab_Left_ stays 0 for hidden items.
    int32_t x = Is_Right_To_Left() ? Width() - 5 : 5;
    for (size_t i = 0; i < FPages.size(); ++i) {
        if (!FPages[i]->Visible)
            continue;
        Tab_Left_[i] = Is_Right_To_Left() ? x - FPages[i]->SelfWidth_ : x;
        x += Is_Right_To_Left() ? -FPages[i]->SelfWidth_ : FPages[i]->SelfWidth_;
    }
    return scaled;
}

int TqPageControl::Tab_At(int32_t X) const
{
    // Both edges are exclusive, so a click on a tab's boundary pixel hits nothing.
    for (size_t i = 0; i < FPages.size() && i < Tab_Left_.size(); ++i)
        if (FPages[i]->Visible && X > Tab_Left_[i] && X < Tab_Left_[i] + FPages[i]->SelfWidth_)
            return int(i);
    return -1;
}

void TqPageControl::Draw_Content(TCanvas& Canvas)
{
    if (!FUserInt_Enabled || !Any_Visible())
        return;
    // Clicks are hit-tested against the positions computed in the last paint.
    const bool scaled = Lay_Tabs();
    Set_Caption_Font(Canvas, 0, Tab_Line);
    const int32_t t = Tabs_Line_Height_;
    Canvas.Pen = TCanvas_Pen{Tab_Line};
    if (BorderLine) {
        Canvas.Brush.Style = bsClear;
        Canvas.Rectangle(0, t - 1, Width(), Height());
    } else {
        Canvas.MoveTo(0, t - 1);
        Canvas.LineTo(Width(), t - 1);
    }
    // The current tab is painted last, over its neighbours.
    for (const auto& item : FPages)
        if (item->Visible && item.get() != CurrPagePtr_)
            Paint_Tab(Canvas, *item, false, scaled);
    if (CurrPagePtr_ && CurrPagePtr_->Visible)
        Paint_Tab(Canvas, *CurrPagePtr_, true, scaled);
}

void TqPageControl::Paint_Tab(TCanvas& Canvas, const TQpcItem& Item, bool Current, bool Scaled)
{
    size_t i = 0;
    while (i + 1 < FPages.size() && FPages[i].get() != &Item)
        ++i;
    const int32_t x = Tab_Left_[i], w = Item.SelfWidth_, t = Tabs_Line_Height_;
    const bool rtl = Is_Right_To_Left();
    if (Current) {
        Canvas.Brush.Set_Color(Current_Tab_Face);
        Canvas.Pen = TCanvas_Pen{Tab_Line};
        Canvas.Rectangle(x, 0, x + w, t);
        Canvas.Pen = TCanvas_Pen{Current_Tab_Opening};
        Canvas.MoveTo(x + 1, t - 1);
        Canvas.LineTo(x + w - 1, t - 1);
    }
    // Scaled tabs use a 5-pixel inset instead of 10.
    const int32_t inset = Scaled ? 5 : 10;
    int32_t lead = rtl ? x + w - inset : x + inset;
    // Right-to-left, icon and caption run leftwards from the right inset, the caption filling to
    // the tab's left edge.
    if (const TBitmap* icon = Library_Icon(Item.Bmp_Icon, rtl)) {
        const TBitmap picture = Prepared_Icon(*icon, t, Current);
        const int32_t ix = rtl ? lead - picture.Width() : lead;
        Canvas.Draw(ix, (t - picture.Height()) / 2, picture);
        lead += rtl ? -(picture.Width() + 3) : picture.Width() + 3;
    }
    Canvas.Font.Color = Tab_Line;
    if (rtl)
        Draw_Markup_Text(Canvas, Item.Translated_Caption, {x, 2, lead, t - 2}, 2, 1);
    else
        Draw_Markup_Text(Canvas, Item.Translated_Caption, {lead, 2, x + w, t - 2}, 0, 1);
}

void TqPageControl::Content_MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    // Clicks below the strip, or with the strip disabled, are ignored.
    if (!FUserInt_Enabled || Y >= Tabs_Line_Height_)
        return;
    const int tab = Tab_At(X);
    if (tab < 0)
        return;
    // Right-click reaches OnRightClick on the current tab as well; left-click on the current tab
    // does nothing.
    if (Button == mbLeft && tab != PageIndex_) {
        Select_Page(tab);
        SetFocus();
    } else if (Button == mbRight && OnRightClick) {
        OnRightClick(FPages[size_t(tab)].get(), this);
    }
}
