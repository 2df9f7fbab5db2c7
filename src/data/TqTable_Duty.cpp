// Verification that the duty fields of every row are filled.

#include "data/TqTable.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <map>

namespace {

// One duty column and the caption that names it in the message.
struct Duty_Member {
    int32_t Column = 0;
    std::u16string Visual_Name;
};

// Field names are matched with Same_Text, the comparison the index lookup uses when it is not
// case-sensitive.
bool Excluded(const TqFlds_Name_Array& excluded, std::u16string_view name)
{
    for (const std::u16string& entry : excluded)
        if (Same_Text(entry, name))
            return true;
    return false;
}

}  // namespace

bool TqTable::Duty_Fields_Verified(bool Notify_User, bool AllowEmpty)
{
    return Duty_Fields_Verified_Exclude({}, Notify_User, AllowEmpty, false);
}

bool TqTable::Duty_Fields_Verified_Exclude(const TqFlds_Name_Array& Exclude_Fields, bool Notify_User,
                                           bool AllowEmpty, bool JumpToRow)
{
    // A cleared table holds one row of defaults. With AllowEmpty that row passes, and without it
    // the row is checked like any other.
    if (ColCount() == 0 || !Has_Cells() || (AllowEmpty && Empty(0)))
        return true;
    // Empty rows are deleted first so they are not reported. Refresh runs only when something was
    // deleted, so linked controls show the shorter table.
    if (row_count_ > 1 && Delete_Empty_Records())
        Refresh();
    // Group 0 lists fields that must each be filled; every other group is satisfied by one member.
    // Groups are checked in ascending order.
    std::map<uint8_t, std::vector<Duty_Member>> groups;
    for (int32_t c = 0; c < ColCount(); ++c) {
        const Trt_FieldDef def = Get_Field_Def(c, false);
        // Bool columns are never duty-checked. GetBCell below serves as the filled test of every
        // other kind.
        if (def.Duty && def.Kind != qe_Bool && !Excluded(Exclude_Fields, def.Name))
            groups[def.DutyGroup].push_back({c, def.VisualName});
    }
    std::u16string missing;
    // The scan stops at the first row with a gap. For a group other than 0, missing then holds
    // every member's caption joined by "/", for example "Phone/Email".
    for (int32_t r = 0; r < row_count_ && missing.empty(); ++r) {
        for (const auto& [group, members] : groups) {
            if (group == 0) {
                for (const Duty_Member& member : members)
                    if (!GetBCell(member.Column, r)) {
                        missing = member.Visual_Name;
                        break;
                    }
            } else {
                bool satisfied = false;
                for (const Duty_Member& member : members)
                    satisfied = satisfied || GetBCell(member.Column, r);
                for (size_t m = 0; !satisfied && m < members.size(); ++m)
                    missing += (m > 0 ? u"/" : u"") + members[m].Visual_Name;
            }
            if (!missing.empty())
                break;
        }
        // The loop ends right after this because missing is no longer empty, so the current row is
        // left on the failing row.
        if (!missing.empty() && JumpToRow)
            Set_Row(r);
    }
    if (missing.empty())
        return true;
    // The message always goes to the log, and also to the status bar handler as an error when one
    // is set.
    if (Notify_User) {
        const std::u16string message = Translate_Text(u"Operation Stopped because duty field") + u" \"" + missing +
                                       u"\" " + Translate_Text(u"is Empty!  Please fill it and try again") + u".";
        Report_Error(message);
        if (rt_SB_Msg_Ptr)
            rt_SB_Msg_Ptr(qe_ErrorMsg, message, 0, 0, u"");
    }
    return false;
}
