#include "platform/Private_Temp_Folder.h"

#include <windows.h>
#include <sddl.h>

#include <memory>
#include <random>

namespace {

// The SDDL text of this process's user, as its access rule names it ("S-1-5-21-...").
std::wstring User_Sid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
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

}  // namespace

std::u16string Make_Private_Temp_Folder(std::u16string_view prefix)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring user = User_Sid();
    if (length == 0 || length > MAX_PATH || user.empty())
        return {};
    // A protected access list with one rule: full access for this user, inherited by what is made inside.
    const std::wstring rules = L"D:P(A;OICI;FA;;;" + user + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    std::random_device random;
    std::wstring folder;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        std::wstring candidate = std::wstring(temp, length) + std::wstring(prefix.begin(), prefix.end()) +
                                 std::to_wstring(random());
        // Fails when the name is taken, so the folder is always a new one.
        if (CreateDirectoryW(candidate.c_str(), &attributes))
            folder = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    LocalFree(descriptor);
    return std::u16string(folder.begin(), folder.end());
}
