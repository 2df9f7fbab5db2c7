#pragma once
// A panel that shows one picture: a named picture of the icon library, or a picture of its own (loaded
// from a file or copied from the screen) as a scaled preview under an optional caption strip, with a
// small menu to load, clear, capture and edit it.

#include "platform/TBitmap.h"
#include "ui/controls/TORV_Control.h"

#include <functional>
#include <memory>
#include <string>

class TqPopupMenu;

enum TqImagePanel_Purpose : uint8_t { qe_Presentation, qe_ImageMenu, qe_ImageEditorMenu, qe_DisplayAppIcon };

using TqImagePanel_Event = std::function<void()>;
// Lets the user cut a picture down, starting from an area of Default_Area's size (none: the whole
// picture); true when the picture was cut.
using TqImagePanel_Crop = std::function<bool(TBitmap& Picture, TSize Default_Area)>;

class TqImagePanel : public TORV_Control {
public:
    // 121 x 121 in colour 0xEBEBEB, caption "New Image Panel", framed, for presentation.
    explicit TqImagePanel(TComponent* owner);
    ~TqImagePanel() override;

    const std::u16string& Caption() const { return FCaption; }
    // With qe_DisplayAppIcon the caption names the icon to show and is never translated.
    void Set_Caption(const std::u16string& Caption);
    const std::u16string& Translated_Caption() const { return Translated_Caption_; }
    bool Auto_Caption_Trans = true;
    bool Draw_Frame() const { return FDraw_Frame; }
    void Set_Draw_Frame(bool Draw_Frame);
    TqImagePanel_Purpose Purpose() const { return FPurpose; }
    void Set_Purpose(TqImagePanel_Purpose Purpose);
    bool White_Skin() const { return FWhite_Skin; }
    void Set_White_Skin(bool White_Skin);
    // When both are set, every picture taken in is brought to exactly this size.
    uint16_t Fixed_Width = 0;
    uint16_t Fixed_Height = 0;
    // With a fixed size: fit proportionally and centre on the panel colour instead of stretching.
    bool Fixed_And_Centered = false;
    // Writes the picture's size in the preview's bottom-left corner.
    bool Show_Image_Res = false;
    TqImagePanel_Event OnClick;
    TqImagePanel_Event OnChange;
    // The crop dialog (the framework's own unless replaced).
    TqImagePanel_Crop Crop_Dialog;

    bool Modified_By_User = false;
    std::u16string Last_Loaded_Filename;

    bool Contains_Image() const { return Origin_ != nullptr; }
    const TBitmap* Picture() const { return Origin_.get(); }
    // The preview of the picture area as last painted; none before the first paint with a picture.
    const TBitmap* Preview() const { return Preview_.get(); }
    // The area the preview fills: (2, 2)-(width - 2, height - 2), below the caption strip when framed.
    TRect Picture_Area();

    // Back to the panel colour without a picture; not modified, no file.
    void Clear_Image();
    // Takes the picture (clearing first; nothing more without one), brought to the fixed size when set;
    // WithAutoCrop lets the user cut a picture larger than the fixed size down first. A panel showing
    // an icon becomes a presentation panel.
    void Manage_Bitmap(std::unique_ptr<TBitmap> Source, bool WithAutoCrop = false);
    // Loads a .bmp, .jpg/.jpeg or .png file. A file that is not such a picture leaves the panel as it was
    // and gives false.
    bool Load_Image_From_File(const std::u16string& FileName, bool WithAutoCrop = false);
    // Takes a copy of the whole screen with the program's windows hidden, and lets the user cut it
    // down; false, with the panel as it was, when there is no screen to copy.
    bool Capture_Desktop_Image();

    // The menu, made on first use, with its items shown as the panel's state allows.
    TqPopupMenu& Image_Menu();
    // What the menu's items do, by item name; the menu calls it for a chosen item.
    void Menu_Click(const std::u16string& Name);

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Translate_Captions() override;

private:
    bool Has_Menu() const { return FPurpose == qe_ImageMenu || FPurpose == qe_ImageEditorMenu; }
    TColor Default_Color() const;
    void Update_Translation();
    void Draw_App_Icon(TCanvas& Canvas);
    void Draw_Caption_Strip(TCanvas& Canvas, const TRect& Area);
    void Make_Preview(const TRect& Area);
    void Write_Resolution(TBitmap& Preview);
    void Picture_Changed();
    void Report_Change();
    bool Confirm(const std::u16string& Action);
    void Show_Menu_Items();
    void Choose_And_Load();
    void Edit_Picture_File();
    void Filter_Picture(void (*Filter)(TBitmap&));
    void Crop_Picture();
    // The fixed size as the crop dialog's default area; none without one.
    TSize Fixed_Size() const;

    std::u16string FCaption = u"New Image Panel";
    std::u16string Translated_Caption_;
    bool FDraw_Frame = true;
    TqImagePanel_Purpose FPurpose = qe_Presentation;
    bool FWhite_Skin = false;
    std::unique_ptr<TBitmap> Origin_;
    std::unique_ptr<TBitmap> Preview_;
    std::unique_ptr<TqPopupMenu> Popup_;
};
