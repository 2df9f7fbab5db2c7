/*
 * Implements the crop dialog. Execute loads the picture into the mapper, marks the starting area
 * and runs modally, and only after OK checks the area and cuts the picture. The frame's show
 * sequence places the form through Form_Show and gives the focus to the button area.
 */
#include "ui/dialogs/TqCrop_Dialog.h"

#include "ui/windows/Place_Form.h"

#include <algorithm>

namespace {

constexpr int32_t Place_Max_Width = 1600;

}  // namespace

TqCrop_Dialog::TqCrop_Dialog() : TqBand_Dialog(Client_Width, Client_Height, u"cancel")
{
    Title.Set_Caption(u"Crop Margins");
    Mapper.Set_Color(0xFFFFFF);
    Add_Button(u"cancel", u"cancel", u"Cancel", qe_FromEnd, u"F2", false);
    Add_Button(u"ok", u"crop", u"OK", qe_FromEnd, u"F6", false);
    BA.StrClick = [this](const std::u16string& name, TqButtonItem*) { BAStrClick(name); };
    Attach(Title, Mapper);
}

TqCrop_Dialog::~TqCrop_Dialog()
{
    Detach();
}

bool TqCrop_Dialog::Execute(TBitmap& Picture, TSize Default_Area)
{
    // An empty picture returns false without showing the dialog.
    if (Picture.Empty())
        return false;
    Mapper.Assign_Skin_Image(Picture, 0);
    const int32_t w = Default_Area.cx > 0 ? std::min<int32_t>(Default_Area.cx, Picture.Width()) : Picture.Width();
    const int32_t h = Default_Area.cy > 0 ? std::min<int32_t>(Default_Area.cy, Picture.Height()) : Picture.Height();
    // Example: an 800 x 600 picture with a default area of 400 x 0 starts with 400 x 600 at left
    // 200, top 0.
    const int32_t left = (Picture.Width() - w) / 2, top = (Picture.Height() - h) / 2;
    Mapper.Edit_Object({left, top, left + w, top + h});
    if (ShowModal() != mrOk)
        return false;
    const TRect area = Mapper.Object();
    // An area under 10 pixels on either side leaves the picture uncut even after OK, and Execute
    // then returns false.
    if (area.Width() < Min_Side || area.Height() < Min_Side)
        return false;
    Picture.Crop(area.Left, area.Top, area.Width(), area.Height());
    return true;
}

void TqCrop_Dialog::Form_Show()
{
    Title.Loaded();
    BA.GlobalInit();
    Place_Form(this, false, false, Place_Max_Width);
}

void TqCrop_Dialog::Form_Shown()
{
    // The mapper takes only the mouse: the keys go to the buttons, which hand them to the dialog.
    Set_ActiveControl(&BA);
    BA.SetFocus();
}

void TqCrop_Dialog::BAStrClick(const std::u16string& Name)
{
    if (Name == u"cancel")
        ModalResult = mrCancel;
    else if (Name == u"ok")
        ModalResult = mrOk;
}

bool Crop_Picture_Dialog(TBitmap& Picture, TSize Default_Area)
{
    // The dialog exists only for the length of this call.
    TqCrop_Dialog dialog;
    return dialog.Execute(Picture, Default_Area);
}
