/*
 * Builds the security descriptor behind Owner_Only_Access. User_Sid reads the current user's SID
 * as text from the process token. The constructor writes that SID into an SDDL rule, which the
 * system turns into a descriptor that the destructor frees. If any step fails, the descriptor
 * stays null and Attributes gives null.
 */
#include "platform/windows/Owner_Only_Access.h"

#include <sddl.h>

#include <memory>

std::wstring User_Sid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This first call only asks for the needed size and fails by design, so its result is not
    // checked; a size of zero leads to an empty SID.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size ? size : 1]);
    std::wstring text;
    wchar_t* sid = nullptr;
    if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

Owner_Only_Access::Owner_Only_Access(Kind kind)
{
    const std::wstring user = User_Sid();
    if (user.empty())
        return;
    // For a folder and SID S the text reads "D:P(A;OICI;FA;;;S)", where OICI hands the rule on to
    // files and folders made inside; a file gets "D:P(A;;FA;;;S)".
    const std::wstring rules = std::wstring(L"D:P(A;") + (kind == Kind::Folder ? L"OICI" : L"") + L";FA;;;" + user + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor_, nullptr))
        descriptor_ = nullptr;
    attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, descriptor_, FALSE};
}

Owner_Only_Access::~Owner_Only_Access()
{
    if (descriptor_)
        LocalFree(descriptor_);
}
