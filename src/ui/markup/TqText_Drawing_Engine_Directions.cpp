// The direction of every item and of the paragraph: strong items (Latin, Hebrew, Arabic ...) keep
// their own, and the neutral ones (spaces, punctuation, brackets, digits, pictures, symbols) join the
// run they stand in, so that an English phrase inside Hebrew text, or a number, reads in its own order.

#include "ui/markup/TqText_Drawing_Engine.h"

#include "platform/Text.h"

namespace {

// The direction an item's characters give: the first Hebrew or Arabic character gives right-to-left,
// the first character of another language (or any other of code 192 and above) left-to-right; digits
// alone give "digits", and the rest nothing.
uint8_t Direction_Of_Characters(const std::u16string& text)
{
    uint8_t direction = qe_Dir_Neutral;
    for (char16_t c : text) {
        const TqTranslation_Language language = Get_Char_Language(c);
        if (language == qe_Hebrew || language == qe_Arabic)
            return qe_Dir_RtL;
        if (language != qe_Unknown || c >= 192)
            return qe_Dir_LtR;
        if (c >= u'0' && c <= u'9')
            direction = qe_Dir_Digits;
    }
    return direction;
}

bool Is_Strong(uint8_t direction) { return direction == qe_Dir_LtR || direction == qe_Dir_RtL; }

bool Is_Neutral_Item(const TqSingleWord& item)
{
    return item.Graphic != qe_Graphic_Text || item.SpacesNode || item.PunctuationNode || item.BracketNode;
}

}  // namespace

void TqText_Drawing_Engine::Resolve_Directions(uint8_t HAlign)
{
    bool any_neutral = false;
    for (TqSingleWord& item : Words) {
        item.Dir = item.DirTag;
        if (item.DirTag != qe_Dir_Neutral)
            item.DirByChar = item.DirTag;
        else if (Is_Neutral_Item(item))
            item.DirByChar = qe_Dir_Neutral;
        else {
            item.DirByChar = Direction_Of_Characters(item.Text);
            item.Dir = Is_Strong(item.DirByChar) ? item.DirByChar : qe_Dir_Neutral;
        }
        any_neutral = any_neutral || item.Dir == qe_Dir_Neutral;
    }
    RtL_Drawing_ = Paragraph_Is_RtL(HAlign);
    if (!any_neutral || Words.size() < 2)
        return;
    if (Words.size() == 2) {
        Words[1].Dir = Words[0].Dir;
        return;
    }
    if (RtL_Drawing_)
        Resolve_In_RtL_Paragraph();
    else
        Resolve_In_LtR_Paragraph();
}

bool TqText_Drawing_Engine::Paragraph_Is_RtL(uint8_t HAlign) const
{
    if (Words[0].DirByChar == qe_Dir_RtL)
        return true;
    if (Words.size() < 3 || Words[0].DirTag != qe_Dir_Neutral)
        return false;
    size_t left = 0, right = 0;
    uint8_t first_long = qe_Dir_Neutral;
    for (const TqSingleWord& item : Words) {
        left += item.DirByChar == qe_Dir_LtR;
        right += item.DirByChar == qe_Dir_RtL;
        if (first_long == qe_Dir_Neutral && Is_Strong(item.DirByChar) && item.Text.size() > 1)
            first_long = item.DirByChar;
    }
    if (right > left || (right == left && first_long == qe_Dir_RtL))
        return true;
    // Right-aligned text with about as much right-to-left as left-to-right reads right-to-left.
    return HAlign == 2 && right > 0 && right + 1 >= left;
}

bool TqText_Drawing_Engine::Ends_A_Line(size_t at) const
{
    return at + 1 == Words.size() || Words[at + 1].BreakLineBefore;
}

void TqText_Drawing_Engine::Resolve_In_RtL_Paragraph()
{
    bool in_ltr = false;
    int digit_state = 0;
    size_t ltr_count = 0;
    for (size_t i = 0; i < Words.size(); ++i) {
        TqSingleWord& item = Words[i];
        if (item.DirTag != qe_Dir_Neutral)
            continue;
        if (item.BreakLineBefore) {
            in_ltr = false;
            digit_state = 0;
            ltr_count = 0;
        }
        switch (item.DirByChar) {
        case qe_Dir_Neutral:
            item.Dir = in_ltr && !(item.PunctuationNode && Ends_A_Line(i)) ? qe_Dir_LtR : qe_Dir_RtL;
            break;
        case qe_Dir_Digits:
            if (in_ltr)
                item.Dir = qe_Dir_LtR;
            else if (digit_state > 0) {
                // A second number in a row: the numbers and what stands between them read left-to-right.
                item.Dir = qe_Dir_LtR;
                Extend_LtR_Back(i);
                digit_state = 2;
                in_ltr = true;
            } else {
                item.Dir = qe_Dir_RtL;
                digit_state = 1;
            }
            break;
        case qe_Dir_LtR:
            if (in_ltr || ltr_count > 0) {
                in_ltr = true;
                digit_state = 0;
                Extend_LtR_Back(i);
                ++ltr_count;
            } else
                ltr_count = 1;
            break;
        default:
            in_ltr = false;
            digit_state = 0;
            ltr_count = 0;
            Extend_RtL_Back(i);
            break;
        }
    }
    Resolve_Brackets();
    Resolve_Trailing_Punctuation();
}

// A closing bracket reads in the direction its opening bracket had, so the pair stays a pair.
void TqText_Drawing_Engine::Resolve_Brackets()
{
    int depth = 0;
    bool opened_ltr = false;
    for (TqSingleWord& item : Words) {
        if (!item.BracketNode || item.DirTag != qe_Dir_Neutral)
            continue;
        if (std::u16string_view(u"([{").find(item.Text[0]) != std::u16string_view::npos) {
            if (depth == 0)
                opened_ltr = item.Dir == qe_Dir_LtR;
            ++depth;
            continue;
        }
        if (depth > 0)
            --depth;
        if (depth == 0)
            item.Dir = opened_ltr ? qe_Dir_LtR : qe_Dir_RtL;
    }
}

// A mark that ends a line of right-to-left text belongs to it, and is drawn at its left end.
void TqText_Drawing_Engine::Resolve_Trailing_Punctuation()
{
    for (size_t i = 1; i < Words.size(); ++i) {
        if (!Words[i].PunctuationNode || Words[i].DirTag != qe_Dir_Neutral || !Ends_A_Line(i))
            continue;
        Words[i].Dir = qe_Dir_RtL;
        if (Words[i - 1].SpacesNode)
            Words[i - 1].Dir = qe_Dir_RtL;
    }
}

void TqText_Drawing_Engine::Resolve_In_LtR_Paragraph()
{
    bool in_rtl = false;
    size_t rtl_count = 0;
    for (size_t i = 0; i < Words.size(); ++i) {
        TqSingleWord& item = Words[i];
        if (item.DirTag != qe_Dir_Neutral)
            continue;
        if (item.BreakLineBefore)
            in_rtl = false;
        switch (item.DirByChar) {
        case qe_Dir_Neutral:
        case qe_Dir_Digits:
            item.Dir = in_rtl && !(item.PunctuationNode && Ends_A_Line(i)) ? qe_Dir_RtL : qe_Dir_LtR;
            break;
        case qe_Dir_LtR:
            Extend_LtR_Back(i);
            in_rtl = false;
            rtl_count = 0;
            break;
        default:
            if (in_rtl || rtl_count > 0) {
                Extend_RtL_Back(i);
                in_rtl = true;
                ++rtl_count;
            } else
                rtl_count = 1;
            break;
        }
    }
}

// The neutral items just before a left-to-right item that were taken as right-to-left join it, back to
// the previous strong item, punctuation, or a line start.
void TqText_Drawing_Engine::Extend_LtR_Back(size_t from)
{
    if (from == 0 || Words[from].BreakLineBefore)
        return;
    for (size_t j = from; j-- > 0;) {
        TqSingleWord& item = Words[j];
        const TqSingleWord* before = j > 0 ? &Words[j - 1] : nullptr;
        if (Is_Strong(item.DirByChar) || item.Dir != qe_Dir_RtL || item.PunctuationNode)
            return;
        if (before && item.SpacesNode && before->PunctuationNode)
            return;
        if (before && RtL_Drawing_ && before->DirByChar == qe_Dir_RtL)
            return;
        item.Dir = qe_Dir_LtR;
        if (item.BreakLineBefore)
            return;
    }
}

// The neutral items just before a right-to-left item that were taken as left-to-right join it.
void TqText_Drawing_Engine::Extend_RtL_Back(size_t from)
{
    if (from == 0 || Words[from].BreakLineBefore || Words[from - 1].Dir != qe_Dir_LtR)
        return;
    for (size_t j = from; j-- > 0;) {
        TqSingleWord& item = Words[j];
        if (item.DirByChar != qe_Dir_Neutral || item.Dir != qe_Dir_LtR)
            return;
        item.Dir = qe_Dir_RtL;
        if (item.BreakLineBefore)
            return;
    }
}
