#pragma once
// The keyboard layouts of an X server through XKB: the layouts its keymap holds (one per group),
// which one is locked in, and switching to another. Layouts are named by Windows locale ids.

#include <cstdint>
#include <string>
#include <vector>

class TqXkb_Layouts {
public:
    // Connects to the X server of the display name (empty: the one in the environment).
    explicit TqXkb_Layouts(const std::string& display_name);
    ~TqXkb_Layouts();
    TqXkb_Layouts(const TqXkb_Layouts&) = delete;
    TqXkb_Layouts& operator=(const TqXkb_Layouts&) = delete;

    bool Available() const { return Display_ != nullptr; }
    // The XKB layout names of the groups ("us", "il", "ara" ...), read afresh each time.
    std::vector<std::string> Layouts() const;
    // The locale id of the locked group's layout; 0 when unknown.
    uint16_t Current() const;
    // Locks the group of the locale's layout; false when the keymap has none.
    bool Activate(uint16_t lcid);
    void Activate_Next();

    // The XKB layout name of a locale id ("" for none known) and back (0 for none known).
    static std::string Layout_Of(uint16_t lcid);
    static uint16_t Locale_Of(const std::string& layout);

private:
    int Current_Group() const;
    void Lock_Group(int group);

    void* Display_ = nullptr;
};
