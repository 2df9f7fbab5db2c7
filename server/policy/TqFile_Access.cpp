/*
 * Decides whether an asker may download, upload or list a server folder's files. A suspended asker
 * is refused before the mode is looked at; the folder mode then picks the rule, and private
 * folders fall through to a check that needs a live login and no public key. Refusals carry reason
 * text; staff in a drop-box are allowed with the staff-view flag set.
 */
#include "server/policy/TqFile_Access.h"

namespace {

TqFile_Verdict Allow(bool staff_view = false) { return TqFile_Verdict{true, staff_view, {}}; }
TqFile_Verdict Refuse(std::string reason) { return TqFile_Verdict{false, false, std::move(reason)}; }

}  // namespace

TqFile_Verdict Decide_File_Access(TqFolder_Mode mode, TqFile_Operation operation, const TqFile_Asker& asker)
{
    // A public-read download is the only case open to every asker who is not suspended, public-key
    // holders included.
    const bool anyones = mode == TqFolder_Mode::Public_Read && operation == TqFile_Operation::Download;
    // A suspended name is refused everywhere, even where anyone else may go.
    if (asker.Suspended)
        return Refuse("the user is suspended");
    switch (mode) {
    case TqFolder_Mode::Public_Read:
        if (anyones)
            return Allow();
        if (operation == TqFile_Operation::Upload)
            return Refuse("the server folder takes no uploads");
        // Only List and List_Deleted reach here: public-key holders are refused, everyone else may
        // list.
        return asker.Public_Key ? Refuse("the server folder is not listed") : Allow();
    case TqFolder_Mode::Drop_Box:
        if (asker.Staff)
            return Allow(true);
        // A non-staff asker gets every operation except List_Deleted, without the staff view.
        return operation == TqFile_Operation::List_Deleted ? Refuse("only staff list the deleted files") : Allow();
    case TqFolder_Mode::Private:
        break;
    }
    // Private folders leave the switch and land here.
    if (asker.Public_Key)
        return Refuse("the server folder is private");
    return asker.Live_Login ? Allow() : Refuse("no live login of the folder for this user from this address");
}
