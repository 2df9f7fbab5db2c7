// The support desk's rules apart from its page: which logins are agents and how they are listed,
// the support login's name, and the local names of downloaded files.

#include "app/support/Tkvm_Support_Desk.h"
#include "platform/Date_Time.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

namespace {

// Only names starting with kvmControl_, in any case, count as agents. The prefix is removed and
// names left empty are dropped. The rest sort regardless of case, so "Alpha", "alpha2", "Beta",
// and each is cut to 50 characters.
TEST(Support_Desk, AgentsAreListedSortedAndCut)
{
    TqStringList users;
    for (const char16_t* user : {u"kvmControl_Beta", u"kvmRemote_0101_10:00:00", u"KVMCONTROL_Alpha", u"kvmControl_",
                                 u"RemoteS1_0101_10:00:00", u"kvmcontrol_alpha2"})
        users.Add(user);
    users.Add(u"kvmControl_" + std::u16string(60, u'Z'));
    EXPECT_EQ(Agent_Names(users),
              (std::vector<std::u16string>{u"Alpha", u"alpha2", u"Beta", std::u16string(50, u'Z')}));
    EXPECT_TRUE(Agent_Names(TqStringList()).empty());
}

TEST(Support_Desk, TheSupportLoginCarriesItsTimeAndARandomSuffix)
{
    // The name holds a two-digit day, then the month, then the time. It ends with the given suffix
    // number written as three characters, "9bc" here, and the whole name stays within 30
    // characters.
    const TDateTime when = Encode_Date(2026, 12, 9) + Encode_Time(7, 5, 3, 0);
    const std::u16string name = Make_KVM_Username(when, 36 * 36 * 2 + 36 * 1 + 35);
    EXPECT_EQ(name, u"kvmRemote_0912_07:05:03_9bc");
    EXPECT_LE(name.size(), 30u);
    // Two customers in the same second differ.
    EXPECT_NE(Make_KVM_Username(when, 1), Make_KVM_Username(when, 2));
}

TEST(Support_Desk, DownloadedFilesKeepOnlyASafeNamePart)
{
    // Only the part after the last "\\" or "/" survives, so a Windows path and a path with ".."
    // both reduce to a bare name. A trailing separator leaves nothing, and no ":" or "?" remains.
    EXPECT_EQ(Download_Name(u"C:\\Users\\me\\report.pdf"), u"report.pdf");
    EXPECT_EQ(Download_Name(u"../../etc/passwd"), u"passwd");
    EXPECT_EQ(Download_Name(u"folder/"), u"");
    EXPECT_EQ(Download_Name(u"a:b?.txt").find_first_of(u":?"), std::u16string::npos);
}

// Save_Downloaded reports success only when the cached copy ends up under the file name in the
// chosen folder. With no folder the cached copy is deleted. A failed call leaves the existing
// file's old content in place.
TEST(Support_Desk, SavingReplacesOnlyByASuccessfulMove)
{
    Temp_Folder temp;
    const std::u16string folder = Utf8_To_Wide(temp.Path().string() + "/");
    Write_File(temp.Path() / "cached", "new");
    Write_File(temp.Path() / "report.txt", "old");
    // No folder picked: the cached copy goes, the existing file stays.
    EXPECT_FALSE(Tkvm_Support_Desk::Save_Downloaded(folder + u"cached", u"", u"report.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "cached"));
    EXPECT_EQ(Read_File(temp.Path() / "report.txt"), "old");
    Write_File(temp.Path() / "cached", "new");
    EXPECT_FALSE(Tkvm_Support_Desk::Save_Downloaded(folder + u"cached", folder + u"missing/", u"report.txt"));
    EXPECT_EQ(Read_File(temp.Path() / "report.txt"), "old");
    Write_File(temp.Path() / "cached", "new");
    EXPECT_TRUE(Tkvm_Support_Desk::Save_Downloaded(folder + u"cached", folder, u"report.txt"));
    EXPECT_EQ(Read_File(temp.Path() / "report.txt"), "new");
}

}  // namespace
