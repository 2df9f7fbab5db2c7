#pragma once
// The text layout of the cairo surfaces: one Pango layout on the surfaces' fonts, with the offsets of
// its UTF-8 text kept both ways so that callers see UTF-16 offsets only.

#include "ui/surface/TqText_Layout.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

class TqPango_Text_Layout : public TqText_Layout {
public:
    explicit TqPango_Text_Layout(const Format& format);

    void Set_Text(std::u16string_view text) override;
    TSize Size() const override;
    std::vector<Line> Lines() const override;
    size_t Line_Of(size_t pos) const override;
    TRect Caret(size_t pos) const override;
    Hit Position_At(int32_t x, int32_t y) const override;
    Step Move_Visually(size_t pos, bool rightwards) const override;
    std::vector<Span> Selection_Spans(size_t line, size_t from, size_t to) const override;

private:
    struct Unref {
        void operator()(void* object) const { g_object_unref(object); }
    };

    // The unit offset of a byte offset, or of the next unit after it.
    size_t Unit_Of(int byte) const;
    // The byte offset `characters` characters after byte, at most the text's end.
    int Advance(int byte, int characters) const;

    std::unique_ptr<PangoLayout, Unref> Layout_;
    std::string Bytes_;
    // The byte offset of each unit, and of the end.
    std::vector<int> Byte_Of_;
};
