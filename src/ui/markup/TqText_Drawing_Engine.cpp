/*
 * Reads a caption one character at a time and turns it into a list of layout items, then runs the
 * engine's steps over that list. Execute resets the per-call state, and Parse feeds each character
 * to Parse_Character. That step either grows the current item, starts a new one through New_Item,
 * or collects tag text until '>' hands it to Process_Tag. Tags change the style state in force
 * (font, colours, Down offset, direction tag), and Apply_State_To_Current copies that state only
 * into an item that is still empty, so a tag shapes the items that follow it. Layout,
 * Align_Vertically, Resolve_Directions and Draw_Lines then run in that order.
 */
#include "ui/markup/TqText_Drawing_Engine.h"

#include "platform/Centre_Crop.h"
#include "platform/Text.h"
#include "ui/markup/TqMarkup_Canvas_Scope.h"
#include "ui/markup/TqPicture_Source.h"

#include <algorithm>

namespace {

// The accumulated <Down=n> offset stays within this, whatever number of tags a caption holds.
constexpr int32_t Max_Down_Pixels = 100000;

bool Is_Bracket(char16_t c) { return std::u16string_view(u"()[]{}").find(c) != std::u16string_view::npos; }

bool Is_Mark(char16_t c) { return std::u16string_view(u"!,.:;?").find(c) != std::u16string_view::npos; }

// A mark that ends a word: the last character, or one followed by a carriage return, a space, the same
// mark or "<br>".
bool Is_Trailing(const std::u16string& text, size_t at)
{
    if (at + 1 >= text.size())
        return true;
    const char16_t next = text[at + 1];
    // A mark counts as part of the word unless it trails: in "3.5" the '.' is followed by '5', so
    // it stays inside the word "3.5". substr simply shortens near the end of the text.
    return next == 13 || next == u' ' || next == text[at] || Same_Text(std::u16string_view(text).substr(at + 1, 4), u"<br>");
}

}  // namespace

TSize TqText_Drawing_Engine::Execute(TCanvas& DrawOnCanvas, const std::u16string& Text, const TRect& Rect,
                                     uint8_t HAlign, uint8_t VAlign)
{
    TSize result;
    // An empty caption returns a zero size without touching the surface.
    if (Text.empty())
        return result;
    // Every field the later steps read is set again here, so nothing from an earlier call carries
    // over.
    Canvas = &DrawOnCanvas;
    TrgRect = Rect;
    Words.clear();
    RtL_Drawing_ = false;
    const TqMarkup_Canvas_Scope scope(DrawOnCanvas);
    // The start font's size and colour are what closing colour and size tags and <Reset> return
    // to.
    Start_Font_Size_ = scope.Start_Font().Size;
    Start_Font_Color_ = scope.Start_Font().Color;
    Current_Font_Style_ = scope.Start_Font().Style;
    Current_Font_Size_ = Start_Font_Size_;
    Current_Font_Color_ = Start_Font_Color_;
    Current_Background_Color_ = No_Background;
    Current_DownPixels_ = 0;
    Current_TagDir_ = qe_Dir_Neutral;
    // A failure (memory, a drawing error) ends the remaining steps; what was drawn stays.
    try {
        Parse(Text);
        Layout(result);
        // Layout may keep no item at all when nothing fits. Resolve_Directions reads Words[0], so
        // the remaining steps need at least one item.
        if (!Words.empty()) {
            Align_Vertically(VAlign, result.cy);
            Resolve_Directions(HAlign);
            Draw_Lines(HAlign);
        }
    } catch (...) {
    }
    return result;
}

void TqText_Drawing_Engine::New_Item()
{
    // An empty item is reused, so a run of tags does not pile up empty items. An empty line-start
    // item is kept, because it carries the break and gives a blank line its height.
    if (!Words.empty() && Current().Text.empty() && !Current().BreakLineBefore)
        return;
    Words.emplace_back();
    CurrWord = Words.size() - 1;
    Apply_State_To_Current();
}

void TqText_Drawing_Engine::Apply_State_To_Current()
{
    TqSingleWord& item = Current();
    // Once an item holds text or a picture, its style is fixed.
    if (!item.Text.empty() || item.Graphic != qe_Graphic_Text)
        return;
    item.FontStyle = Current_Font_Style_;
    item.FontSize = Current_Font_Size_;
    item.FontColor = Current_Font_Color_;
    item.BackgroundColor = Current_Background_Color_;
    item.DownPixels = Current_DownPixels_;
    item.DirTag = Current_TagDir_;
}

void TqText_Drawing_Engine::Parse(const std::u16string& text)
{
    In_Tag_ = false;
    Tag_Text_.clear();
    New_Item();
    for (size_t at = 0; at < text.size(); ++at)
        Parse_Character(text, at);
}

void TqText_Drawing_Engine::Parse_Character(const std::u16string& text, size_t at)
{
    const char16_t c = text[at];
    // A carriage return breaks the line. Every other control character, including line feed and
    // tab, is dropped.
    if (c == 13)
        return Break_Line(false);
    if (c < 32)
        return;
    if (c == u'<') {
        // Splitting here makes the tag's state start on a fresh item instead of restyling the text
        // already read.
        if (!Current().Text.empty())
            New_Item();
        In_Tag_ = true;
        Tag_Text_.clear();
        return;
    }
    // A '>' outside a tag is dropped.
    if (c == u'>') {
        if (In_Tag_) {
            In_Tag_ = false;
            Process_Tag(Tag_Text_);
        }
        return;
    }
    if (In_Tag_) {
        // One character past the limit marks the tag as too long without keeping more of it.
        if (Tag_Text_.size() <= Max_Markup_Tag_Length)
            Tag_Text_ += c;
        return;
    }
    if (c == u' ') {
        if (Current().SpacesNode)
            Current().Text += c;
        else {
            New_Item();
            Current().Text = c;
            Current().SpacesNode = true;
        }
        return;
    }
    if (Is_Bracket(c)) {
        New_Item();
        Current().Text = c;
        Current().BracketNode = true;
        return;
    }
    // A trailing mark becomes a punctuation item of its own. Any other mark falls through into the
    // word.
    if (Is_Mark(c) && Is_Trailing(text, at))
        return Add_Punctuation(c);
    // A letter after spaces, punctuation or a bracket starts a new word item.
    if (Current().SpacesNode || Current().PunctuationNode || Current().BracketNode)
        New_Item();
    Current().Text += c;
}

void TqText_Drawing_Engine::Add_Punctuation(char16_t mark)
{
    // Repeats of one mark share an item. In "Wow!!" the first '!' is trailing because the same
    // mark follows, so it starts the item "!", and the last '!' is appended to give "!!".
    if (Current().PunctuationNode && Current().Text[0] == mark) {
        Current().Text += mark;
        return;
    }
    New_Item();
    Current().Text = mark;
    Current().PunctuationNode = true;
}

void TqText_Drawing_Engine::Break_Line(bool rule)
{
    Current_DownPixels_ = 0;
    New_Item();
    Current().BreakLineBefore = true;
    // New_Item may have reused an empty item that already took an earlier Down offset, so the
    // line's first item is set to zero here explicitly.
    Current().DownPixels = 0;
    Current().HR = rule;
}

void TqText_Drawing_Engine::Process_Tag(const std::u16string& tag_text)
{
    const TqMarkup_Tag tag = Read_Markup_Tag(tag_text);
    switch (tag.Keyword) {
    case TqMarkup_Keyword::BR:
    case TqMarkup_Keyword::HR:
        Break_Line(tag.Keyword == TqMarkup_Keyword::HR);
        break;
    case TqMarkup_Keyword::Bullet:
    case TqMarkup_Keyword::Arrow:
    case TqMarkup_Keyword::Square:
        if (!tag.Closing) {
            // The symbol's name is the whole tag text in upper case (for example "bullet" gives
            // "BULLET"), which is the name measuring and drawing match on.
            Current().Text = Upper_Text(tag_text);
            Current().Graphic = qe_Graphic_Symbol;
            New_Item();
        }
        break;
    case TqMarkup_Keyword::Image_Is:
        if (!tag.Closing)
            Insert_Picture(std::u16string(tag.Argument));
        break;
    case TqMarkup_Keyword::Reset:
        Reset_State();
        // A fresh item keeps the text before <Reset> in its own style.
        New_Item();
        break;
    case TqMarkup_Keyword::RtL:
    case TqMarkup_Keyword::LtR:
        // The closing form sets the same direction as the opening one. Only <Reset> returns the
        // direction tag to neutral.
        Current_TagDir_ = tag.Keyword == TqMarkup_Keyword::RtL ? qe_Dir_RtL : qe_Dir_LtR;
        New_Item();
        break;
    default:
        Apply_Style_Tag(tag);
        break;
    }
    // The current item, if still empty, takes on the state the tag has just changed.
    Apply_State_To_Current();
}

void TqText_Drawing_Engine::Apply_Style_Tag(const TqMarkup_Tag& tag)
{
    Current_Font_Style_ = Tag_Style(tag, Current_Font_Style_);
    Current_Font_Size_ = Tag_Font_Size(tag, Current_Font_Size_, Start_Font_Size_);
    // Clamping the sum keeps any number of Down tags from overflowing the offset.
    Current_DownPixels_ = std::clamp(Current_DownPixels_ + Tag_Down_Step(tag), -Max_Down_Pixels, Max_Down_Pixels);
    const bool opening = !tag.Closing;
    switch (tag.Keyword) {
    case TqMarkup_Keyword::Color_Is:
        if (opening)
            Current_Font_Color_ = Markup_Color(tag.Argument);
        break;
    case TqMarkup_Keyword::BackColor_Is:
        if (opening)
            Current_Background_Color_ = Markup_Color(tag.Argument);
        break;
    case TqMarkup_Keyword::Color:
        if (!opening)
            Current_Font_Color_ = Start_Font_Color_;
        break;
    case TqMarkup_Keyword::BackColor:
        if (!opening)
            Current_Background_Color_ = No_Background;
        break;
    default:
        break;
    }
}

void TqText_Drawing_Engine::Reset_State()
{
    Current_Font_Style_ = 0;
    Current_Font_Size_ = Start_Font_Size_;
    Current_Font_Color_ = Start_Font_Color_;
    Current_Background_Color_ = No_Background;
    Current_TagDir_ = qe_Dir_Neutral;
}

void TqText_Drawing_Engine::Insert_Picture(const std::u16string& name)
{
    TqMarkup_Picture picture = Find_Markup_Picture(name);
    TqSingleWord& item = Current();
    // When nothing holds the picture, the item stays empty and the following New_Item reuses it.
    if (picture.Get()) {
        item.Text = name;
        item.Graphic = picture.Owned ? qe_Graphic_Owned_Picture : qe_Graphic_Shared_Picture;
        item.Owned_Bmp = std::move(picture.Owned);
        const TBitmap& bitmap = *(item.Owned_Bmp ? item.Owned_Bmp.get() : picture.Shared);
        // A picture larger than the target rectangle in either dimension is cut down to the
        // rectangle's width and height.
        if (bitmap.Width() > TrgRect.Width() || bitmap.Height() > TrgRect.Height()) {
            // A shared picture is never cropped in place: the item crops a copy of its own.
            if (!item.Owned_Bmp)
                item.Owned_Bmp = std::make_unique<TBitmap>(bitmap);
            // The cropped copy now belongs to the item, so it is freed along with it.
            item.Graphic = qe_Graphic_Owned_Picture;
            Centre_Crop(*item.Owned_Bmp, TrgRect.Width(), TrgRect.Height());
        }
        // Bmp is set after any crop so that it names the final bitmap. A moved unique_ptr keeps
        // its heap bitmap, so Bmp stays valid when Layout moves items.
        item.Bmp = item.Owned_Bmp ? item.Owned_Bmp.get() : picture.Shared;
        item.PixSize = {item.Bmp->Width(), item.Bmp->Height()};
    }
    New_Item();
}
