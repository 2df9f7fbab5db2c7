#include "signing/Owner_Only.h"

#include "platform/windows/Owner_Only_Access.h"
#include "support/windows/Host_Program.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring Sid_Text(PSID sid)
{
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// What is wrong with an access list that is to let only this user in: each rule must allow, and name
// the user or the system itself (Wine, which derives a file's list from its Unix mode, names both).
std::string Rules_Problem(const ACL* list)
{
    if (!list)
        return "no access list: everybody has full access";
    const std::wstring user = User_Sid();
    bool user_allowed = false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* rule = nullptr;
        if (!GetAce(const_cast<ACL*>(list), i, &rule))
            return "cannot read rule " + std::to_string(i);
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(rule);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            return "rule " + std::to_string(i) + " is not an allowing rule";
        const std::wstring sid = Sid_Text(PSID(&allowed->SidStart));
        if (sid == user)
            user_allowed = true;
        else if (sid != L"S-1-5-18")
            return "rule " + std::to_string(i) + " lets " + Narrow(sid) + " in";
    }
    return user_allowed ? std::string() : "the user " + Narrow(user) + " has no rule";
}

}  // namespace

std::string Owner_Only_Problem(const std::filesystem::path& file)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ACL* list = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "cannot read the access list";
    std::string problem = Rules_Problem(list);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    LocalFree(descriptor);
    // Nothing a folder above passes down may widen the list later.
    if (problem.empty() && !(control & SE_DACL_PROTECTED)) {
        if (Host_Program::Wine_Version().empty())
            problem = "the access list is not protected from inherited rules";
        else
            std::printf("[ NOTE ] Wine keeps no protected flag (it derives the list from the Unix mode): "
                        "only the rules are checked\n");
    }
    return problem;
}
