#pragma once
// One layout item of the markup engine: a word, a run of spaces or of one punctuation mark, a
// bracket, a picture or a symbol, with the style in force where it was written and, after layout,
// its measured size and resolved direction.

#include "platform/TBitmap.h"
#include "platform/Types.h"
#include "ui/surface/Geometry.h"
#include "ui/surface/TCanvas.h"

#include <cstdint>
#include <memory>
#include <string>

// What an item shows (Graphic).
inline constexpr uint8_t qe_Graphic_Text = 0;
inline constexpr uint8_t qe_Graphic_Owned_Picture = 1;   // loaded or cropped for this item; freed with it
inline constexpr uint8_t qe_Graphic_Shared_Picture = 2;  // kept by the icon library
inline constexpr uint8_t qe_Graphic_Symbol = 3;          // "BULLET", "ARROW" or "SQUARE"

// Direction codes (Dir, DirTag, DirByChar).
inline constexpr uint8_t qe_Dir_Neutral = 0;
inline constexpr uint8_t qe_Dir_Digits = 1;
inline constexpr uint8_t qe_Dir_LtR = 7;
inline constexpr uint8_t qe_Dir_RtL = 8;

struct TqSingleWord {
    std::u16string Text;
    uint8_t Graphic = qe_Graphic_Text;
    bool BreakLineBefore = false;
    bool SpacesNode = false;
    bool PunctuationNode = false;
    bool HR = false;
    bool BracketNode = false;
    TSize PixSize;
    TFontStyles FontStyle = 0;
    int32_t FontSize = 0;
    TColor FontColor = 0;
    TColor BackgroundColor = 0xFFFFFF;
    uint8_t Dir = qe_Dir_Neutral;
    uint8_t DirTag = qe_Dir_Neutral;
    uint8_t DirByChar = qe_Dir_Neutral;
    // The picture shown: Owned_Bmp for an owned picture, the library's for a shared one.
    const TBitmap* Bmp = nullptr;
    // An owned picture lives exactly as long as its item, so removing an item frees its picture.
    std::unique_ptr<TBitmap> Owned_Bmp;
    int32_t DownPixels = 0;
};
