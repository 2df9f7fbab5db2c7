#include "ui/surface/Surface_Fonts.h"

#include "platform/Unicode.h"
#include "ui/surface/gdi/TqUniscribe_Text.h"

#include <algorithm>

namespace {

// The font files added for this process, as GDI names them.
std::vector<std::wstring>& Pinned()
{
    static std::vector<std::wstring> files;
    return files;
}

// A file of the Linux file system as a Windows program under Wine reaches it (drive Z:); other paths
// are Windows paths already.
std::wstring Windows_Path(const std::string& file)
{
    std::u16string path = Utf8_To_Wide(file);
    if (!path.empty() && path[0] == u'/') {
        std::replace(path.begin(), path.end(), u'/', u'\\');
        path = u"Z:" + path;
    }
    return std::wstring(path.begin(), path.end());
}

void Remove(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files)
        RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
}

}  // namespace

// GDI cannot hide the system's fonts: the files are added privately to this process, beside the installed
// ones, which stay available.
bool Pin_Surface_Fonts(const std::vector<std::string>& files)
{
    std::vector<std::wstring> added;
    for (const std::string& file : files) {
        std::wstring path = Windows_Path(file);
        if (AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) == 0) {
            Remove(added);
            return false;
        }
        added.push_back(std::move(path));
    }
    // Each file was added once more above, so removing the earlier pinning once leaves the new one.
    Remove(Pinned());
    Pinned() = std::move(added);
    TqUniscribe_Text::Instance().Forget_Fonts();
    return true;
}
