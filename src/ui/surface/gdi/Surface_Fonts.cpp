#include "ui/surface/Surface_Fonts.h"

#include "platform/Unicode.h"
#include "ui/surface/gdi/TqUniscribe_Text.h"

#include <algorithm>
#include <iterator>
#include <set>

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

int CALLBACK Add_Face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces)
{
    reinterpret_cast<std::set<std::u16string>*>(faces)->insert(reinterpret_cast<const char16_t*>(font->lfFaceName));
    return 1;
}

// The face names this process can use now.
std::set<std::u16string> Installed_Faces()
{
    std::set<std::u16string> faces;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    const HDC dc = CreateCompatibleDC(nullptr);
    EnumFontFamiliesExW(dc, &all, Add_Face, reinterpret_cast<LPARAM>(&faces), 0);
    DeleteDC(dc);
    return faces;
}

void Remove(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files)
        RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
}

}  // namespace

// GDI cannot hide the system's fonts: the files are added privately to this process, beside the installed
// ones, and the surface's text takes the faces they brought for every other face it is asked for.
bool Pin_Surface_Fonts(const std::vector<std::string>& files)
{
    // The system's own faces, before any file of this process was added.
    static const std::set<std::u16string> system_faces = Installed_Faces();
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
    // The faces the files brought (one the system has already counts through the default face).
    std::set<std::u16string> brought;
    if (!Pinned().empty()) {
        std::ranges::set_difference(Installed_Faces(), system_faces, std::inserter(brought, brought.end()));
        brought.insert(Default_Font_Family);
    }
    TqUniscribe_Text::Instance().Pin_Faces(std::move(brought));
    return true;
}
