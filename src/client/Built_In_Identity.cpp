/*
 * Defines the built-in key and password strings. Keeps the profile-folder override under a mutex,
 * so Profile_Folder and Set_Profile_Folder may be called from any thread.
 */
#include "client/Built_In_Identity.h"

#include "platform/Paths.h"

#include <mutex>

const std::u16string Supervisor_Key = u"$HzA!3R/2^FrCJu,Pq|^Xe9ue7boE1h{f-vBl&2#BG7l0+&.QNQ.Vik$";
const std::u16string Login_Key = u"'ocY@<f5R*7-3*nyr,RXD'Hlf(xd6r$4Q|wv}J5wc+6tUe-A~Bd";
const std::u16string Profile_Key = u"%qjDp0#+;80mEWWy;*<A_:6}gD:Firf1t1mh5]>%]>R9ZOJ514gCNx_0";
const std::u16string Login_Password_Word = u"pNazxAfO";

namespace {

std::mutex Folder_Lock;
std::u16string Folder_Override;

}  // namespace

std::u16string Profile_Folder()
{
    std::lock_guard lock(Folder_Lock);
    // An empty override means the program's own folder.
    return Folder_Override.empty() ? Program_Folder() : Folder_Override;
}

void Set_Profile_Folder(std::u16string_view folder)
{
    std::lock_guard lock(Folder_Lock);
    // The override is stored with the trailing folder delimiter that Profile_Folder promises.
    Folder_Override = Add_Backslash(folder);
}
