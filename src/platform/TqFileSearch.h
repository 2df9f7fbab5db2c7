#pragma once
// A recursive file search that reports each entry matching a mask through an event.

#include "platform/TComponent.h"
#include "platform/TqTags.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>

// Path: the folder, with a trailing delimiter. Time: last write time in UTC. Attr: the letters
// "R" (read-only), "A" (archive), "H" (hidden), "S" (system) that apply, in that order. Setting
// Stop ends the whole search.
using TqFileSearchEventType =
    std::function<void(const std::u16string& Path, const std::u16string& Name, int64_t Size, TDateTime Time,
                       bool Directory, const std::u16string& Attr, bool& Stop)>;

class TqFileSearch : public TComponent, public TqTags {
public:
    explicit TqFileSearch(TComponent* owner);

    std::u16string SearchMask = u"*.*";
    // The program's folder when empty (and then stored here).
    std::u16string SearchPath;
    std::u16string Usage_Notes;
    TqFileSearchEventType OnFoundFile;
    bool AllFolders = true;

    // True when the search ran to its end; false without OnFoundFile, for a missing folder, or when
    // a handler set Stop. Folders are entered in the order the system lists them; symbolic links to
    // folders are reported but not entered, so a link loop cannot trap the search.
    bool Execute();

private:
    void Search_Folder(const std::u16string& folder, bool& stop);
};
