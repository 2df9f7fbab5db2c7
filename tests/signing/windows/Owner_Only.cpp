#include "signing/Owner_Only.h"

#include "platform/windows/Owner_Only_Access.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

// The file's access list, as SDDL, must be the protected one-rule list: full access for this user alone.
std::string Owner_Only_Problem(const std::filesystem::path& file)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "cannot read the access list";
    wchar_t* text = nullptr;
    const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    LocalFree(descriptor);
    if (!converted)
        return "cannot convert the access list";
    const std::wstring rules = text;
    LocalFree(text);
    const std::wstring expected = L"D:P(A;;FA;;;" + User_Sid() + L")";
    return rules == expected ? std::string() : "access list " + Narrow(rules) + " instead of " + Narrow(expected);
}
