#include "app/main/TSession_Bar.h"

#include "ui/buttons/TqButtonsArea.h"
#include "ui/pages/Owned_Controls.h"
#include "ui/pages/TqPage.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/windows/TScreen.h"

#include <algorithm>

TSession_Bar::TSession_Bar(TComponent* owner, std::function<void()> stop) : TqForm(owner), Stop_(std::move(stop))
{
    Set_BorderStyle(bsNone);
    Set_FormStyle(fsStayOnTop);
    Set_No_Activate(true);
    Set_Color(Bar_Color);
    Layer = Make_Control<TqPage>(this, this);
    Agent_Lb = Make_Title_Bar(this, Layer, qe_Help2, u"");
    Stop_BA = Make_Control<TqButtonsArea>(this, Layer);
    Stop_BA->Set_Fix_Height(28);
    Stop_BA->Buttons().AddNew(u"stop", u"cancel2", u"Stop");
    Stop_BA->StrClick = [this](const std::u16string&, TqButtonItem*) {
        if (Stop_)
            Stop_();
    };
    TqpBandItem& band = Layer->Add_Band();
    band.Set_FixedHeight(28);
    band.Set_Col_Control(1, Agent_Lb);
    band.Set_Col_Control(2, Stop_BA);
    band.Set_Col_Width(2, 90);
}

void TSession_Bar::Show_For(const std::u16string& agent)
{
    Agent_Lb->Set_Caption(u"<b>" + agent + u"</b> controls this screen");
    TRect area{0, 0, Bar_Width, Bar_Height};
    for (const TqMonitor& monitor : Screen().Monitors())
        if (monitor.Primary)
            area = monitor.Work_Area;
    SetBounds(area.Left + std::max(0, (area.Width() - Bar_Width) / 2), area.Top, Bar_Width, Bar_Height);
    Layer->SetBounds(0, 0, Bar_Width, Bar_Height);
    Show();
}
