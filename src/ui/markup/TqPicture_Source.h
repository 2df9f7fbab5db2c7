#pragma once
// Where the markup engine gets its pictures: the icon library's shared pictures by name, and new
// pictures loaded from files that captions name. One small seam, so that tests can hand in their own.

#include "platform/TBitmap.h"

#include <memory>
#include <string>

class TqPicture_Source {
public:
    virtual ~TqPicture_Source() = default;
    // The library's picture of name (its mirrored twin for right-to-left), kept and freed by the
    // library; none when no library holds such a picture.
    virtual const TBitmap* Bitmap(const std::u16string& name, bool rtl) = 0;
    // A new picture that the caller owns, from a regular local file; none for anything else (missing,
    // not a picture, a folder, device or pipe, a URL, a network path).
    virtual std::unique_ptr<TBitmap> Load_Picture_From_File(const std::u16string& path) = 0;
};

// The source the engine uses: the application's icon library unless another was installed.
TqPicture_Source& Picture_Source();
// Installs source (not owned) in place of the icon library; nullptr returns to the library.
void Set_Picture_Source(TqPicture_Source* source);

// A picture that markup names: a new one from a file of that name, or else the library's shared one
// (never mirrored); neither when nothing holds it.
struct TqMarkup_Picture {
    std::unique_ptr<TBitmap> Owned;
    const TBitmap* Shared = nullptr;
    const TBitmap* Get() const { return Owned ? Owned.get() : Shared; }
};
TqMarkup_Picture Find_Markup_Picture(const std::u16string& name);
