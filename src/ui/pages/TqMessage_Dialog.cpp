/*
 * Builds and runs the modal message box and installs it as the message-box host. The constructor
 * parents the controls, adds the buttons the request calls for and lays them out; Execute arms the
 * optional time-out and shows the form modally. Button clicks and the timer close the box by
 * setting ModalResult, which Execute turns into true for OK or YES. One shared host object kept in
 * the unnamed namespace is handed to, or withdrawn from, Set_Message_Box_Host.
 */
#include "ui/pages/TqMessage_Dialog.h"

#include "platform/os/Programs.h"
#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

namespace {

constexpr int32_t Frame = 3;
constexpr int32_t Min_Width = 424;
constexpr int32_t Max_Width = 700;
constexpr int32_t Text_Margin = 24;

// The width for a text that needs Text_Width pixels on one line: 424 for a short text, else the
// text and its margin, at most 700.
int32_t Dialog_Width(int32_t Text_Width)
{
    // Example: a 300-pixel text is under 400, so the width is 424; a 500-pixel text gives 524; a
    // 900-pixel text is capped at 700.
    if (Text_Width < Min_Width - Text_Margin)
        return Min_Width;
    return std::min(Text_Width + Text_Margin, Max_Width);
}

class TqMessage_Dialog_Host final : public TqMessage_Box_Host {
public:
    bool Show_Message_Box(const TqMessage_Box_Request& request) override
    {
        // Dialogs belong to the main thread; a worker's box goes to the main thread and waits.
        bool answer = !request.Confirmation;
        Application().Synchronize([&] { answer = TqMessage_Dialog(request).Execute(); });
        return answer;
    }
};

// Created on the first install and reused by later ones.
std::shared_ptr<TqMessage_Dialog_Host> installed;

}  // namespace

void Install_Message_Dialogs(bool On)
{
    if (On) {
        if (!installed)
            installed = std::make_shared<TqMessage_Dialog_Host>();
        Set_Message_Box_Host(installed);
    } else if (installed) {
        installed.reset();
        Set_Message_Box_Host(nullptr);
    }
}

TqMessage_Dialog::TqMessage_Dialog(const TqMessage_Box_Request& Request) : TqForm(nullptr), Request_(Request)
{
    Set_FormStyle(fsStayOnTop);
    Title_.Auto_Caption_Trans = false;
    Title_.Set_Parent(this);
    Title_.Set_Caption(Request.Title);
    Page_.Set_Parent(this);
    Text_.Set_Parent(&Page_);
    Text_.Set_VertCenter(false);
    Text_.Set_Caption(Request.Text);
    Buttons_.Set_Parent(&Page_);
    // Buttons must exist before Lay_Out, which reads their recommended height for the button band.
    Add_Buttons();
    Buttons_.StrClick = [this](const std::u16string& name, TqButtonItem*) { Button_Click(name); };
    Lay_Out();
}

TqMessage_Dialog::~TqMessage_Dialog()
{
    // The controls are members: they leave the tree before the form goes.
    Buttons_.Set_Parent(nullptr);
    Text_.Set_Parent(nullptr);
    Page_.Set_Parent(nullptr);
    Title_.Set_Parent(nullptr);
}

void TqMessage_Dialog::Add_Buttons()
{
    TqButtonItems& items = Buttons_.Buttons();
    auto add = [&](std::u16string_view name, const std::u16string& caption, TqButtonLocation location,
                   const std::u16string& key) {
        if (TqButtonItem* item = items.AddNew(name, u"", caption, qe_Button, false, location)) {
            item->Set_HotKey_Desc(key);
            item->Lock_Release_UI = false;
        }
    };
    // Help is offered only for confirmations with a help address, placed from the start while the
    // answers go from the end.
    if (Request_.Confirmation && !Request_.Help_Address.empty())
        add(u"help", u"Help", qe_FromStart, u"F1");
    if (Request_.Confirmation) {
        add(u"yes", u"YES", qe_FromEnd, u"Enter");
        add(u"no", u"NO", qe_FromEnd, u"Escape");
    } else {
        add(u"ok", u"OK", qe_FromEnd, u"Enter");
    }
}

void TqMessage_Dialog::Lay_Out()
{
    const int32_t width = Dialog_Width(Text_.Recomended_Dimensions(false).cx);
    const int32_t inner = width - 2 * Frame;
    // A provisional bound with a placeholder height of 100 gives the page its width before the
    // bands are measured; the real height follows once the form's height is known.
    Page_.SetBounds(Frame, Frame + TqDialogFormTitle::Title_Height, inner, 100);
    Text_.SetBounds(0, 0, inner - 16, 20);
    TqpBandItem& text_band = Page_.Add_Band();
    text_band.Set_Col_Control(1, &Text_);
    text_band.Set_FixedHeight(uint16_t(Text_.Recomended_Dimensions(true).cy));
    TqpBandItem& button_band = Page_.Add_Band();
    button_band.Set_Col_Control(1, &Buttons_);
    button_band.Set_FixedHeight(uint16_t(Buttons_.Recommended_Height()));
    // Example: with Frame 3 the form is 6 pixels taller than the title strip plus the page's
    // recommended height.
    const int32_t height = Frame * 2 + TqDialogFormTitle::Title_Height + Page_.Recommended_Height();
    // Centred on the main window's monitor, wherever the active window is.
    const TRect area = Screen().Monitor_Of_Form(Screen().Main_Form()).Work_Area;
    SetBounds(area.Left + (area.Width() - width) / 2, area.Top + (area.Height() - height) / 2, width, height);
    Title_.SetBounds(Frame, Frame, inner, TqDialogFormTitle::Title_Height);
    const int32_t below_title = Frame + TqDialogFormTitle::Title_Height;
    Page_.SetBounds(Frame, below_title, inner, height - Frame - below_title);
    // Passing true resets the page's relocation counter, so this final layout is not skipped.
    Page_.Locate_Child_Controls(true);
}

bool TqMessage_Dialog::Execute()
{
    Title_.Loaded();
    Buttons_.GlobalInit();
    // Focus on the button area lets Enter and Escape reach its key handling.
    Set_ActiveControl(&Buttons_);
    // A time-out of zero or less sets no timer; seconds are widened to 64 bits before becoming
    // milliseconds.
    if (Request_.Timeout_Seconds > 0)
        Set_Timer(Timeout_Timer, int64_t(Request_.Timeout_Seconds) * 1000);
    const int result = ShowModal();
    Kill_Timer(Timeout_Timer);
    return result == mrOk || result == mrYes;
}

void TqMessage_Dialog::WMTimer(uint32_t id)
{
    // The time-out gives the default answer: NO for a confirmation, OK for a message.
    if (id == Timeout_Timer)
        ModalResult = Request_.Confirmation ? mrNo : mrOk;
}

void TqMessage_Dialog::Button_Click(const std::u16string& Name)
{
    // Help leaves ModalResult unset, so the box stays open.
    if (Name == u"help")
        Open_Document(Request_.Help_Address);
    else if (Name == u"yes")
        ModalResult = mrYes;
    else if (Name == u"no")
        ModalResult = mrNo;
    else if (Name == u"ok")
        ModalResult = mrOk;
}

void TqMessage_Dialog::Dialog_Buttons::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Escape closes a plain message by posting an OK click; a confirmation has no ok button, so
    // Escape falls through to the base handling. Zeroing Key marks it handled.
    if (Key == VK_ESCAPE && Button(u"ok")) {
        Key = 0;
        PostClick(u"ok");
        return;
    }
    TqButtonsArea::Do_KeyDown(Key, Shift);
}
