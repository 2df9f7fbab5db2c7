// Random sequences of typing, keys, clipboard, undo, selections, mouse drags, reading order,
// password and size changes against a one-line edit and a memo. After every operation the caret
// and the selection lie within the text and between grapheme clusters, and the paragraphs laid out
// piece by piece answer as a layout of the whole text made afresh does.

#include "platform/TqClipboard.h"
#include "ui/edits/TCustomMemo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Enough steps for any sequence of editing states; more only grow the text, whose every change lays
// out its whole paragraph again.
constexpr int Max_Steps = 300;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : Data_(data), Size_(size) {}
    bool More() const { return At_ < Size_; }
    uint8_t Byte() { return At_ < Size_ ? Data_[At_++] : 0; }
    char16_t Unit() { return char16_t(Byte() | (Byte() << 8)); }
    // Units from a small alphabet of hard cases, or any unit.
    char16_t Hard_Unit()
    {
        static const char16_t alphabet[] = {u'a', u' ', u'\u0301', u'\u05E9', u'\u0633', u'\r', u'\n',
                                            0xD83D, 0xDE00, u'\u200D', u'1', u'.'};
        const uint8_t pick = Byte();
        return pick < 200 ? alphabet[pick % std::size(alphabet)] : Unit();
    }

private:
    const uint8_t* Data_;
    size_t Size_;
    size_t At_ = 0;
};

void Check(const TCustomEdit& edit)
{
    const size_t length = edit.Text().size();
    const TqEdit_Layout& layout = edit.Layout();
    Require(layout.Length() == length);
    Require(edit.Caret() <= length && edit.SelStart() + edit.SelLength() <= length);
    Require(layout.Is_Cursor_Position(edit.Caret()));
    Require(layout.Is_Cursor_Position(edit.SelStart()));
    Require(layout.Is_Cursor_Position(edit.SelStart() + edit.SelLength()));
}

void Compare_With_Fresh(const TCustomEdit& edit)
{
    TqEdit_Layout fresh;
    fresh.Configure(edit.Layout().Config(), edit.Text());
    Require(fresh.Height() == edit.Layout().Height());
    for (size_t pos = 0; pos <= edit.Text().size(); ++pos) {
        Require(fresh.Is_Cursor_Position(pos) == edit.Layout().Is_Cursor_Position(pos));
        Require(fresh.Next_Position(pos) == edit.Layout().Next_Position(pos));
    }
}

void Operate(TCustomEdit& edit, Reader& in)
{
    static const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT,
                                    VK_DELETE, VK_INSERT};
    switch (in.Byte() % 11) {
    case 0: {
        char16_t unit = in.Hard_Unit();
        edit.KeyPress(unit);
        break;
    }
    case 1: {
        uint16_t key = keys[in.Byte() % std::size(keys)];
        edit.KeyDown(key, TShiftState(in.Byte() & (ssShift | ssCtrl)));
        break;
    }
    case 2: {
        std::u16string text(in.Byte() % 40, u'\0');
        for (char16_t& unit : text)
            unit = in.Hard_Unit();
        Clipboard().Set_Text(text);
        char16_t paste = 22;
        edit.KeyPress(paste);
        break;
    }
    case 3: {
        char16_t key = in.Byte() & 1 ? 3 : 24;
        edit.KeyPress(key);
        break;
    }
    case 4: {
        char16_t key = in.Byte() & 1 ? 26 : 8;
        edit.KeyPress(key);
        break;
    }
    case 5: {
        const size_t start = in.Byte();
        edit.Set_Selection(start, in.Byte());
        break;
    }
    case 6: {
        const int32_t x = in.Byte() - 20, y = in.Byte() - 20;
        edit.MouseDown(mbLeft, in.Byte() & 1 ? TShiftState(ssDouble) : TShiftState(0), x, y);
        edit.MouseMove(ssLeft, x + in.Byte() - 128, y);
        edit.MouseUp(mbLeft, 0, x, y);
        break;
    }
    case 7: edit.Set_Right_To_Left(!edit.Right_To_Left()); break;
    case 8: edit.Set_PasswordChar(edit.PasswordChar() ? 0 : u'*'); break;
    case 9: edit.Set_MaxLength(in.Byte() % 64); break;
    default: edit.SetBounds(0, 0, 20 + in.Byte(), 10 + in.Byte() % 80); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Set_Clipboard(nullptr);
    TCustomEdit edit(nullptr);
    TCustomMemo memo(nullptr);
    Reader in(data, size);
    for (int step = 0; in.More() && step < Max_Steps; ++step) {
        TCustomEdit& target = in.Byte() & 1 ? static_cast<TCustomEdit&>(memo) : edit;
        Operate(target, in);
        Check(target);
        if (step % 16 == 15)
            Compare_With_Fresh(target);
    }
    Compare_With_Fresh(edit);
    Compare_With_Fresh(memo);
    return 0;
}
