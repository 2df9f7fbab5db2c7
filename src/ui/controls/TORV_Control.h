#pragma once
// The base of every visual control of the framework. On top of the adapter it draws its own scroll
// bars (buttons, track, thumb, the corner menu button; mouse and wheel), follows the application's
// language and reading direction or a language of its own, draws the shared glyphs (check box, radio
// button, drop-down arrow), shows hint balloons, and tells page layout its natural height.

#include "ui/controls/TORV_Control_VCL_Adapter.h"
#include "ui/controls/TqObject_Own_Translation.h"
#include "ui/controls/TqScroll_Data.h"

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// Scroll-bar parts held by the mouse (BtnDownIndex).
inline constexpr uint8_t qe_Scroll_None = 0;
inline constexpr uint8_t qe_HScroll_Thumb = 1;
inline constexpr uint8_t qe_HScroll_First = 2;
inline constexpr uint8_t qe_HScroll_Back = 3;
inline constexpr uint8_t qe_HScroll_Forward = 4;
inline constexpr uint8_t qe_HScroll_Last = 5;
inline constexpr uint8_t qe_HScroll_Track = 6;
inline constexpr uint8_t qe_Scroll_Corner = 10;
inline constexpr uint8_t qe_VScroll_Thumb = 11;
inline constexpr uint8_t qe_VScroll_First = 12;
inline constexpr uint8_t qe_VScroll_Back = 13;
inline constexpr uint8_t qe_VScroll_Forward = 14;
inline constexpr uint8_t qe_VScroll_Last = 15;
inline constexpr uint8_t qe_VScroll_Track = 16;
inline constexpr uint8_t qe_Scroll_Dead = 100;

class TORV_Control : public TORV_Control_VCL_Adapter {
public:
    // Face 0xE2E2E2, following the application language, no scroll bars.
    explicit TORV_Control(TComponent* owner);

    // The adapter's operations this class gives a behaviour.
    void Do_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_MouseLeave() override;
    void Do_Paint(TCanvas& Canvas) override;
    void Do_MouseWheel(int32_t Reserved, int32_t Steps, TShiftState Shift) override;

    // The virtual operations this class adds, in slot order.
    virtual void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Content_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Content_MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void Content_MouseLeave();
    virtual void Corner_Button_Click(bool AtMouse);
    virtual void Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange);
    virtual void Scroll_Position_Changed(bool Horizontal, int32_t Position);
    virtual void Draw_Content(TCanvas& Canvas);
    virtual uint16_t Recommended_Height();
    virtual void Refresh();

    // Language and direction.
    bool LocalLang() const { return FLocalLang; }
    void Set_LocalLang(bool value);
    // English without LocalLang; else the override's language when enabled; else the application's.
    TqTranslation_Language Language() const;
    void Set_Other_Language_Then_Default(bool Enabled, TqTranslation_Language Language);
    const TqObject_Own_Translation& Own_Translation() const { return Own_Translation_; }
    std::u16string Translate(const std::u16string& Text) const;
    bool Is_Right_To_Left() const;

    TCanvas* Measure_Canvas();
    static int32_t Scale_To_Screen(int32_t Value);

    // Scroll bars.
    TScrollStyle Enable_Scrollbars() const { return FEnable_Scrollbars; }
    void Set_Enable_Scrollbars(TScrollStyle style);
    // Which: 0 either bar, 1 horizontal, 2 vertical, 3 both.
    bool Has_Scroll_Bar(uint8_t Which) const;
    const TqScroll_Data& Horizontal_Bar() const { return Hscroll; }
    const TqScroll_Data& Vertical_Bar() const { return Vscroll; }
    uint8_t Held_Scroll_Part() const { return BtnDownIndex; }
    // The scroll-bar part under a point (a code above, 0 for the content).
    uint8_t Scroll_Part_At(int32_t X, int32_t Y) const;
    bool Auto_Paint_Flag = true;
    bool Enable_1Step_Scroll_Button = true;
    int32_t Scroll_1Step_Jump_Size = 1;
    bool Enable_Menu_Corner_Scroll_Button = true;

    // Shared glyphs, on the measuring canvas (the paint canvas during a paint).
    void Draw_Check_Box(int32_t X, int32_t Y, bool Enabled, bool Checked);
    void Draw_Radio_Button(int32_t X, int32_t Y, bool Enabled, bool Checked);
    void Draw_Drop_Arrow(bool Pressed, bool Hot, bool Disabled);

    // Shows Text in a balloon pointing at ObjRect (client coordinates; a negative corner means at
    // the mouse). The same Tag again keeps the balloon shown; another replaces it.
    void Show_Hint_Balloon(const std::u16string& Text, int64_t Tag, const TRect& ObjRect);
    TqBalloon* Hint_Balloon() const { return Hint_Balloon_; }

protected:
    bool FLocalLang = true;
    TScrollStyle FEnable_Scrollbars = ssNone;
    TqScroll_Data Hscroll;
    TqScroll_Data Vscroll;
    uint8_t BtnDownIndex = qe_Scroll_None;
    TqObject_Own_Translation Own_Translation_;

private:
    void Layout_Scroll_Bars();
    void Set_Scroll_Position(bool Horizontal, int32_t Position);
    void Press_Scroll_Part(int32_t X, int32_t Y);
    void Drag_Thumb(int32_t X, int32_t Y);
    bool Bar_Enabled(bool Horizontal) const;
    void Draw_Scroll_Bars(TCanvas& Canvas);
    void Draw_Bar(TCanvas& Canvas, const TqScroll_Data& bar, bool Horizontal);
    void Draw_Corner(TCanvas& Canvas);
    TRect Zone_Rect(bool Horizontal, int32_t from, int32_t to) const;
};
