/*
 * Reads and switches the X server's keyboard layouts through XKB, naming them by locale id. The
 * constructor opens one connection that every query reuses. Layouts() reads the group names afresh
 * on each call, and Current, Activate and Activate_Next all index that list by XKB group number.
 * When the connection failed, every query yields an empty list, 0 or false, and no group is ever
 * locked.
 */
#include "ui/host/sdl2/TqXkb_Layouts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBrules.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Pairs each locale id with its XKB layout name; both lookups take the first pair that matches.
constexpr std::pair<uint16_t, const char*> Layout_Table[] = {
    {1033, "us"}, {1037, "il"}, {1025, "ara"}, {1049, "ru"}, {1034, "es"}, {2052, "cn"},
};

// XKB keeps at most four groups.
constexpr int Max_Groups = 4;

// Keeps empty fields, so group positions survive: "us,,il" gives "us", "", "il" and "us," gives
// "us", "". A null or empty text gives no parts.
std::vector<std::string> Split_Commas(const char* text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    if (!part.empty() || !parts.empty())
        parts.push_back(part);
    return parts;
}

}  // namespace

TqXkb_Layouts::TqXkb_Layouts(const std::string& display_name)
{
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    // An empty name passes null, so Xlib uses the display from the environment. On failure
    // Display_ stays null and Available() is false.
    Display_ = XkbOpenDisplay(display_name.empty() ? nullptr : const_cast<char*>(display_name.c_str()), nullptr,
                              nullptr, &major, &minor, &reason);
}

TqXkb_Layouts::~TqXkb_Layouts()
{
    if (Display_)
        XCloseDisplay(static_cast<Display*>(Display_));
}

std::vector<std::string> TqXkb_Layouts::Layouts() const
{
    if (!Display_)
        return {};
    XkbRF_VarDefsRec names{};
    char* rules = nullptr;
    if (!XkbRF_GetNamesProp(static_cast<Display*>(Display_), &rules, &names))
        return {};
    std::vector<std::string> layouts = Split_Commas(names.layout);
    // XkbRF_GetNamesProp allocates these strings, so each is freed here after the layouts are
    // copied out.
    std::free(rules);
    std::free(names.model);
    std::free(names.layout);
    std::free(names.variant);
    std::free(names.options);
    if (layouts.size() > size_t(Max_Groups))
        layouts.resize(Max_Groups);
    return layouts;
}

uint16_t TqXkb_Layouts::Current() const
{
    const std::vector<std::string> layouts = Layouts();
    const int group = Current_Group();
    // Current_Group's -1 fails the range check, as does a group beyond the names read, so both
    // give 0.
    return group >= 0 && size_t(group) < layouts.size() ? Locale_Of(layouts[size_t(group)]) : 0;
}

bool TqXkb_Layouts::Activate(uint16_t lcid)
{
    const std::string wanted = Layout_Of(lcid);
    const std::vector<std::string> layouts = Layouts();
    for (size_t group = 0; group < layouts.size(); ++group) {
        // An unknown locale gives an empty name, which never matches, even against an empty field
        // from Split_Commas.
        if (!wanted.empty() && layouts[group] == wanted) {
            Lock_Group(int(group));
            return true;
        }
    }
    return false;
}

void TqXkb_Layouts::Activate_Next()
{
    const size_t count = Layouts().size();
    // A failed group read counts as group 0; for example, with 3 layouts, group 2 wraps to (2+1)%3
    // = 0.
    if (count > 1)
        Lock_Group(int((size_t(std::max(Current_Group(), 0)) + 1) % count));
}

std::string TqXkb_Layouts::Layout_Of(uint16_t lcid)
{
    for (const auto& [id, name] : Layout_Table)
        if (id == lcid)
            return name;
    return {};
}

uint16_t TqXkb_Layouts::Locale_Of(const std::string& layout)
{
    for (const auto& [id, name] : Layout_Table)
        if (layout == name)
            return id;
    return 0;
}

int TqXkb_Layouts::Current_Group() const
{
    if (!Display_)
        return -1;
    XkbStateRec state{};
    if (XkbGetState(static_cast<Display*>(Display_), XkbUseCoreKbd, &state) != Success)
        return -1;
    return state.group;
}

void TqXkb_Layouts::Lock_Group(int group)
{
    auto* display = static_cast<Display*>(Display_);
    // Only reached after Layouts() found groups, so Display_ is set here.
    XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
    // Flushes the request and waits for the server, so a read right after this sees the new group.
    XSync(display, False);
}
