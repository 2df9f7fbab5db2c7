/*
 * Paints and fills the image panel. A picture enters through Manage_Bitmap (directly, from
 * Load_Image_From_File or from a screen capture), which clears the old state, can offer a crop and
 * resizes the picture, then keeps it as Origin_. Painting builds Preview_ only when needed: a copy
 * of Origin_ scaled to the picture area, rebuilt when the area's size changes or when
 * Picture_Changed drops it. Update_Translation works out the caption once into
 * Translated_Caption_, and each setter that affects the caption calls it before repainting. In the
 * icon purpose the caption instead names an icon that is drawn at the panel's corner.
 */
#include "ui/image/TqImagePanel.h"

#include "platform/Screen_Capture.h"
#include "platform/Text.h"
#include "platform/TqBmpIcon.h"
#include "ui/buttons/TqPopupMenu.h"
#include "ui/image/Picture_Fit.h"
#include "ui/markup/Markup_Text.h"
#include "ui/markup/TqPicture_Source.h"
#include "ui/controls/Skin.h"
#include "ui/dialogs/TqCrop_Dialog.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/windows/TScreen.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

constexpr TColor Panel_Grey = 0xEBEBEB;
constexpr TColor Panel_White = 0xFFFFFF;
constexpr TColor Frame_Grey = 0xB0B0B0;
constexpr TColor Caption_Blue = 0x7E6729;

// Halves each colour channel and sets the alpha byte full, which darkens the pixel: 0xFF804020
// becomes 0xFF402010. The mask drops the bit that each channel takes in from the channel above it.
uint32_t Half(uint32_t argb)
{
    return 0xFF000000u | ((argb >> 1) & 0x7F7F7F);
}

// The smallest rectangle holding every monitor: the whole screen.
TRect Whole_Screen()
{
    std::vector<TqMonitor> monitors = Screen().Monitors();
    TRect whole = monitors.front().Bounds;
    for (const TqMonitor& monitor : monitors) {
        whole.Left = std::min(whole.Left, monitor.Bounds.Left);
        whole.Top = std::min(whole.Top, monitor.Bounds.Top);
        whole.Right = std::max(whole.Right, monitor.Bounds.Right);
        whole.Bottom = std::max(whole.Bottom, monitor.Bounds.Bottom);
    }
    return whole;
}

}  // namespace

TqImagePanel::TqImagePanel(TComponent* owner) : TORV_Control(owner)
{
    SetBounds(0, 0, 121, 121);
    Set_Color(Panel_Grey);
    // Each new panel uses the framework's crop dialog until a caller replaces Crop_Dialog. Every
    // use checks it first, so an empty Crop_Dialog turns cropping off throughout the panel.
    Crop_Dialog = Crop_Picture_Dialog;
    Update_Translation();
}

TqImagePanel::~TqImagePanel() = default;

void TqImagePanel::Update_Translation()
{
    // An icon name is a key, not text, so it stays out of Translated_Caption_.
    if (FPurpose == qe_DisplayAppIcon)
        Translated_Caption_.clear();
    else
        Translated_Caption_ = Auto_Caption_Trans ? Translate(FCaption) : FCaption;
}

void TqImagePanel::Set_Caption(const std::u16string& Caption)
{
    // An unchanged caption skips the translation and the repaint.
    if (Caption == FCaption)
        return;
    FCaption = Caption;
    Update_Translation();
    Repaint(false);
}

void TqImagePanel::Set_Draw_Frame(bool Draw_Frame)
{
    FDraw_Frame = Draw_Frame;
    Repaint(false);
}

void TqImagePanel::Set_Purpose(TqImagePanel_Purpose Purpose)
{
    FPurpose = Purpose;
    Update_Translation();
    Repaint(false);
}

void TqImagePanel::Set_White_Skin(bool White_Skin)
{
    FWhite_Skin = White_Skin;
    // The preview is dropped as well, because Make_Preview fills its background with the panel
    // colour.
    Set_Color(Default_Color());
    Preview_.reset();
    Repaint(false);
}

void TqImagePanel::Translate_Captions()
{
    Update_Translation();
    Repaint(false);
}

TColor TqImagePanel::Default_Color() const
{
    return FWhite_Skin ? Panel_White : Panel_Grey;
}

TRect TqImagePanel::Picture_Area()
{
    // A framed panel keeps a strip for the caption: with a Text_Height of 14 the picture starts at
    // 2 + 14 + 4 = 20. The max calls keep right >= left and bottom >= top, so a panel narrower
    // than 4 pixels gets an empty area rather than a negative one.
    const int32_t top = FDraw_Frame ? 2 + Text_Height(true) + 4 : 2;
    return {2, top, std::max(2, Width() - 2), std::max(top, Height() - 2)};
}

void TqImagePanel::Clear_Image()
{
    Set_Color(Default_Color());
    Origin_.reset();
    Preview_.reset();
    Modified_By_User = false;
    Last_Loaded_Filename.clear();
    Repaint(false);
}

void TqImagePanel::Manage_Bitmap(std::unique_ptr<TBitmap> Source, bool WithAutoCrop)
{
    // Clearing comes first, so even a null Source leaves the panel empty, and Last_Loaded_Filename
    // stays clear until the caller sets it again.
    Clear_Image();
    if (!Source)
        return;
    // Taking in a picture ends the icon mode, and the caption is translated again because icon
    // mode had kept it untranslated.
    if (FPurpose == qe_DisplayAppIcon) {
        FPurpose = qe_Presentation;
        Update_Translation();
    }
    // Only a picture larger than the fixed size in either direction is cropped and resized. With a
    // 100 x 80 fixed size, a 120 x 60 picture is processed and a 90 x 70 picture is kept as it is.
    // The dialog's result is not checked: whatever the dialog leaves is resized to exactly the
    // fixed size.
    if (Fixed_Width > 0 && Fixed_Height > 0 && (Source->Width() > Fixed_Width || Source->Height() > Fixed_Height)) {
        if (WithAutoCrop && Crop_Dialog)
            Crop_Dialog(*Source, Fixed_Size());
        Source = std::make_unique<TBitmap>(
            Resized_Picture(*Source, Fixed_Width, Fixed_Height, Fixed_And_Centered, Color()));
    }
    Origin_ = std::move(Source);
    // Drops the old preview; the next paint builds a new one from Origin_.
    Picture_Changed();
}

bool TqImagePanel::Load_Image_From_File(const std::u16string& FileName, bool WithAutoCrop)
{
    std::unique_ptr<TBitmap> picture = Bmp_LoadPictureFromFile(FileName);
    if (!picture)
        return false;
    Manage_Bitmap(std::move(picture), WithAutoCrop);
    // Manage_Bitmap clears the filename, so it must be stored after that call.
    Last_Loaded_Filename = FileName;
    return true;
}

bool TqImagePanel::Capture_Desktop_Image()
{
    // The union of all monitors can have a negative left or top, and that corner is passed on as
    // the capture origin.
    const TRect screen = Whole_Screen();
    auto copy = std::make_unique<TBitmap>(screen.Width(), screen.Height());
    // The program's own windows step aside: the picture is of the desktop behind them.
    if (copy->Empty() || !Capture_Screen_Area(*copy, screen.Left, screen.Top, true))
        return false;
    // The user crops the full capture before the panel takes it in. Manage_Bitmap then runs
    // without auto-crop, so the dialog is not shown twice, but an oversized result is still
    // resized to the fixed size.
    if (Crop_Dialog)
        Crop_Dialog(*copy, Fixed_Size());
    Manage_Bitmap(std::move(copy));
    // Capturing reports the change itself; loading from a file leaves that to its caller.
    Report_Change();
    return true;
}

TSize TqImagePanel::Fixed_Size() const
{
    return Fixed_Width > 0 && Fixed_Height > 0 ? TSize{Fixed_Width, Fixed_Height} : TSize{};
}

void TqImagePanel::Picture_Changed()
{
    Preview_.reset();
    Repaint(false);
}

void TqImagePanel::Report_Change()
{
    // The flag is set even with no handler, and before the handler runs, so the handler already
    // sees it as true.
    Modified_By_User = true;
    if (!OnChange)
        return;
    try {
        OnChange();
    } catch (...) {
        // A handler's failure is its own; the picture has changed all the same.
    }
}

void TqImagePanel::Draw_Content(TCanvas& Canvas)
{
    if (FPurpose == qe_DisplayAppIcon) {
        Draw_App_Icon(Canvas);
        return;
    }
    const TRect area = Picture_Area();
    if (Origin_) {
        // The preview is rebuilt only when it is missing or differs in size from the area, so a
        // resized panel rescales from Origin_ and not from the old preview.
        if (!Preview_ || Preview_->Width() != area.Width() || Preview_->Height() != area.Height())
            Make_Preview(area);
        // Make_Preview leaves Preview_ empty when it cannot make the bitmap; this paint then shows
        // only the background, and the next paint tries again.
        if (Preview_)
            Canvas.Draw(area.Left, area.Top, *Preview_);
    }
    if (FDraw_Frame) {
        Canvas.Pen = TCanvas_Pen{Frame_Grey};
        Canvas.Brush.Style = bsClear;
        // The frame encloses only the picture area, starting 2 pixels above it; the caption strip
        // lies above the frame's top edge.
        Canvas.Rectangle(0, area.Top - 2, Width(), Height());
        Draw_Caption_Strip(Canvas, area);
    }
    // The hint appears only when a click can open the menu and there is no picture yet.
    if (Has_Menu() && !Origin_) {
        Reset_Canvas_Font(Canvas, true);
        const std::u16string hint = u"No Image, Click Here";
        Draw_Markup_Text(Canvas, Auto_Caption_Trans ? Translate(hint) : hint, area, 1, 1);
    }
}

void TqImagePanel::Draw_App_Icon(TCanvas& Canvas)
{
    // An icon missing from the picture source leaves an outlined empty box in its place.
    if (const TBitmap* icon = Picture_Source().Bitmap(FCaption, Is_Right_To_Left())) {
        Canvas.Draw(0, 0, *icon);
        return;
    }
    Canvas.Pen = TCanvas_Pen{Frame_Grey};
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(0, 0, Width(), Height());
}

void TqImagePanel::Draw_Caption_Strip(TCanvas& Canvas, const TRect& Area)
{
    Reset_Canvas_Font(Canvas, false);
    Canvas.Font.Color = Caption_Blue;
    // The caption sits 5 pixels in from each side, between y = 3 and 3 pixels above the frame,
    // centred horizontally and aligned to the bottom.
    Draw_Markup_Text(Canvas, Translated_Caption_, {5, 3, Width() - 5, Area.Top - 3}, 1, 2);
}

void TqImagePanel::Make_Preview(const TRect& Area)
{
    Preview_.reset();
    // The bitmap starts filled with the opaque panel colour, which shows wherever the stretched
    // picture does not cover it.
    auto preview = std::make_unique<TBitmap>(Area.Width(), Area.Height(), TBitmap::Opaque(Color()));
    if (preview->Empty())
        return;
    {
        // The block ends this canvas before Write_Resolution changes pixels directly.
        TqBitmap_Canvas canvas(*preview);
        canvas.StretchDraw(Preview_Rect(Origin_->Width(), Origin_->Height(), Area.Width(), Area.Height()),
                           *Origin_);
    }
    if (Show_Image_Res)
        Write_Resolution(*preview);
    Preview_ = std::move(preview);
}

void TqImagePanel::Write_Resolution(TBitmap& Preview)
{
    // For example "640x480": the size of the picture, not of the preview.
    const std::u16string text = Integer_Text(Origin_->Width()) + u"x" + Integer_Text(Origin_->Height());
    const TCanvas_Font font{u"Tahoma", 8, fsBold, 0, Skin_Font_Quality};
    int32_t top = 0;
    {
        // Measured before the band is darkened: the pixels change outside the canvas.
        TqBitmap_Canvas measure(Preview);
        measure.Font = font;
        // The band is as tall as the text in this font. It is held at 0 or more, so a preview
        // shorter than the text is darkened over its whole height.
        top = std::max(0, Preview.Height() - measure.GetTextExtentPoint32W(text).cy);
    }
    for (int y = top; y < Preview.Height(); ++y)
        for (uint32_t& pixel : std::span(Preview.Row(y), size_t(Preview.Width())))
            pixel = Half(pixel);
    TqBitmap_Canvas canvas(Preview);
    canvas.Font = font;
    canvas.DrawTextW(text, {2, top, Preview.Width(), Preview.Height()}, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
}

void TqImagePanel::Content_MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    // With a menu, both left and right clicks open it at the pointer and OnClick is never called;
    // without one, only a left click reaches OnClick.
    if (Has_Menu() && (Button == mbLeft || Button == mbRight))
        Image_Menu().Popup(ClientToScreen({X, Y}));
    else if (Button == mbLeft && OnClick)
        OnClick();
}
