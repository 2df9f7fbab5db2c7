#pragma once
// The clipboard's Unicode text. Code reads and writes it through the process-wide instance, which
// the window host replaces with the system clipboard; until then (and in tests and tools) it is an
// in-memory clipboard.

#include <memory>
#include <string>
#include <string_view>

class TqClipboard {
public:
    virtual ~TqClipboard() = default;
    // Empties the clipboard.
    virtual void Clear() = 0;
    // True when the clipboard holds text (possibly empty text).
    virtual bool Has_Text() = 0;
    // The text, empty when there is none.
    virtual std::u16string Get_Text() = 0;
    // Replaces the content with the text; false when the clipboard could not take it.
    virtual bool Set_Text(std::u16string_view text) = 0;
};

// The process-wide clipboard.
TqClipboard& Clipboard();
// Installs a clipboard; nullptr restores a fresh in-memory one.
void Set_Clipboard(std::shared_ptr<TqClipboard> clipboard);
