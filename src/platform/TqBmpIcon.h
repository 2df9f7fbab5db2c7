#pragma once
// The icon library: named PNG pictures handed out as bitmaps, with the left/right twins swapped for
// right-to-left drawing, and the loading of pictures from files.
//
// A TqBmpIcon holds a collection of items; each item keeps its picture as stored (PNG bytes) until its
// bitmap is made, on first use or when the library is optimised after loading. Bitmaps stay owned by
// their item: callers share them and never free them.
//
// The application's icon library is one process-wide reference. Creating a TqBmpIcon makes it the
// application's library; destroying the one referenced hands the reference back to the built-in
// collection (the library of TDesign_Time_Icons), or clears it. Look-ups that fail in a library go on in
// the built-in collection. Everything here runs on the main thread.

#include "platform/TBitmap.h"
#include "platform/TComponent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TqBmpIcon;
class TqBmpIconCollection;

class TqBmpIconItem {
public:
    explicit TqBmpIconItem(TqBmpIconCollection& collection);
    TqBmpIconItem(const TqBmpIconItem&) = delete;
    TqBmpIconItem& operator=(const TqBmpIconItem&) = delete;

    TqBmpIconCollection& Collection() const { return Collection_; }

    // The picture's name, also its display name.
    const std::u16string& Name() const { return FName; }
    // Renaming drops the library's index, which keys items by their names.
    void Set_Name(std::u16string name);

    // The picture as stored (PNG bytes); empty once the library is optimised.
    const std::vector<uint8_t>& PNG_Image() const { return FPNG_Image; }
    // Replaces the stored picture and drops the bitmap made from the old one.
    void Set_PNG_Image(std::vector<uint8_t> png);

    // The picture as a bitmap, made from the PNG on first use; nullptr when there is none or the PNG
    // does not decode.
    const TBitmap* Bitmap();
    bool Has_Bitmap() const { return rt_Bitmap != nullptr; }
    // Frees the PNG once the bitmap exists, so that the picture is held once.
    void Release_PNG();

private:
    TqBmpIconCollection& Collection_;
    std::u16string FName;
    std::vector<uint8_t> FPNG_Image;
    std::unique_ptr<TBitmap> rt_Bitmap;
    bool Decode_Failed_ = false;
};

// The items of one library, in their stored order; it knows the library that owns it.
class TqBmpIconCollection {
public:
    explicit TqBmpIconCollection(TqBmpIcon& owner) : Owner_(owner) {}
    TqBmpIconCollection(const TqBmpIconCollection&) = delete;
    TqBmpIconCollection& operator=(const TqBmpIconCollection&) = delete;

    TqBmpIcon& Owner() const { return Owner_; }
    int Count() const { return int(Items_.size()); }
    // The item at index, nullptr out of range.
    TqBmpIconItem* Items(int index) const;
    // Appends a new item, and one with its name and stored picture.
    TqBmpIconItem& Add();
    TqBmpIconItem& Add(std::u16string name, std::vector<uint8_t> png);
    void Clear();

private:
    TqBmpIcon& Owner_;
    std::vector<std::unique_ptr<TqBmpIconItem>> Items_;
};

class TqBmpIcon : public TComponent {
public:
    // Lists of the look-up index: one per key of a name's first two characters.
    static constexpr int Key_Range = 37;

    explicit TqBmpIcon(TComponent* owner);
    ~TqBmpIcon() override;

    TqBmpIconCollection& Icons() { return FIcons; }
    const TqBmpIconCollection& Icons() const { return FIcons; }

    // The item of Name here or, failing that, in the built-in collection; nullptr for an empty name.
    TqBmpIconItem* Find(std::u16string_view Name);
    // The item of Name in this library only (ASCII case ignored); through the index once it is ready.
    TqBmpIconItem* Find_In_This_Collection(std::u16string_view Name);

    // The bitmap of Name (its mirrored twin first with RTL_Flag), owned by its item; nullptr when no
    // library holds it.
    const TBitmap* Bitmap(std::u16string_view Name, bool RTL_Flag);
    // Draws the picture with its top-left corner at (X, Y); nothing when it is not found.
    void Draw(TqPicture_Target& TargetCanvas, int X, int Y, std::u16string_view Name, bool RTL_Flag);
    // Draws the picture centred in (X1, Y1)-(X2, Y2), a larger one centre-cropped to the rectangle first.
    void DrawCenter(std::u16string_view Name, int X1, int Y1, int X2, int Y2, TqPicture_Target& Canvas,
                    bool RTL_Flag);
    // The picture's width (height) plus the added pixels when it exists, 0 when it does not.
    uint16_t SafeWidth(std::u16string_view Name, int Add_Pixels_If_Exists);
    uint16_t SafeHeight(std::u16string_view Name, int Add_Pixels_If_Exists);

    // Run once the items are loaded: builds the index (Runtime_Optimization).
    void Loaded();
    // Makes every bitmap, frees the PNGs and builds the look-up index; a library of fewer than two
    // icons is searched in order instead.
    void Runtime_Optimization();
    bool Index_Ready() const { return Index_Ready_; }
    // Drops the index after the items changed; the library is searched in order until optimised again.
    void Items_Changed() { Index_Ready_ = false; }

    // The index key of a name from its first two characters (each 0..36), or -1 when it has none: a
    // name shorter than two characters, or one whose first or second character is 127 or above.
    static int Index_Key(std::u16string_view name);
    // The name whose picture points the other way ("arrow left" <-> "arrow right"), or name itself.
    static std::u16string_view Mirrored_Twin(std::u16string_view name);

private:
    TqBmpIconCollection FIcons{*this};
    bool Index_Ready_ = false;
    std::array<std::vector<int>, Key_Range * Key_Range> Index_;
};

// The application's icon library, or nullptr when there is none.
TqBmpIcon* Application_Icons();

// The data module that holds the framework's built-in pictures in its one library, ORV_Collection.
// Create it before any other icon library; while it lives, look-ups that fail elsewhere end here.
class TDesign_Time_Icons : public TComponent {
public:
    explicit TDesign_Time_Icons(TComponent* owner);
    ~TDesign_Time_Icons() override;

    TqBmpIcon* ORV_Collection = nullptr;
};

// The built-in collection while a TDesign_Time_Icons lives, otherwise nullptr.
TqBmpIcon* ORV_Collection();

// Adds the application's own pictures (the 13 of its main window's AppIcons) to library and loads it.
void Load_App_Icons(TqBmpIcon& library);

// A new bitmap of the picture in a .bmp, .jpg/.jpeg or .png file, owned by the caller; nullptr when the
// file is missing, of another kind or does not decode (then the log says why). The bitmap is opaque:
// transparent parts of a PNG are drawn on white.
std::unique_ptr<TBitmap> Bmp_LoadPictureFromFile(std::u16string_view Name);
