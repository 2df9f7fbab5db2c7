// Compressed bundles: the writer and the extractor against each other, and hostile bundles built
// byte by byte.

#include "net/Compressed_Bundle.h"

#include "net/TqFileStream.h"
#include "net/TqMemoryStream.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Member data as a bundle stores it: the content compressed by TqMemoryStream at level 4. The
// EXPECT makes a failed compression fail the test instead of yielding a bad member.
std::string Compressed(const std::string& content)
{
    TqMemoryStream stream;
    stream.Write(content.data(), uint32_t(content.size()));
    EXPECT_TRUE(stream.Compress(4));
    return Stream_Content(stream);
}

// Little-endian: 0xFACC is written as CC FA 00 00.
void Put_LE32(std::string& out, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out += char(value >> (8 * k));
}

// A member as written into a hand-made bundle; its data goes in byte for byte, so uncompressed or
// damaged bytes can be given.
struct Raw_Member {
    std::string name;
    std::string data;  // as stored
    // Added to the member's true offset in its directory entry, to point the entry outside the
    // bundle.
    int32_t offset_shift = 0;
};

// A bundle laid out by hand: member data, 89-byte entries, the 14-byte trailer.
std::string Raw_Bundle(const std::vector<Raw_Member>& members, uint32_t magic = 0xFACC)
{
    std::string bundle, directory;
    for (const Raw_Member& m : members) {
        // An entry is the name's length byte, the name, zeros up to 81 bytes, then offset and
        // length in four bytes each: 1 + 80 + 4 + 4 = 89. "a.txt" gives the byte 5, the five
        // letters and 75 zeros.
        std::string entry(1, char(m.name.size()));
        entry += m.name;
        entry.resize(81, '\0');
        // Member data comes first in the bundle, so the bundle's size so far is this member's
        // offset from the start.
        Put_LE32(entry, uint32_t(int32_t(bundle.size()) + m.offset_shift));
        Put_LE32(entry, uint32_t(m.data.size()));
        directory += entry;
        bundle += m.data;
    }
    // The directory follows all member data; the trailer after it is the magic in four bytes, the
    // member count in two and eight filler bytes, 14 in all.
    bundle += directory;
    Put_LE32(bundle, magic);
    bundle += char(members.size());
    bundle += char(members.size() >> 8);
    bundle += std::string(8, '\x5A');
    return bundle;
}

// Every path below Root, relative to it, in UTF-8 with "/" between folders.
std::vector<std::string> Tree(const fs::path& root)
{
    std::vector<std::string> paths;
    // The iterator lists folders as well as files, which is why "sub" appears in expected trees;
    // sorting makes the order independent of the file system's listing order.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::u8string path = fs::relative(entry.path(), root).generic_u8string();
        paths.emplace_back(path.begin(), path.end());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class Bundle_Test : public testing::Test {
protected:
    std::u16string Out() const { return folder.File("out"); }
    fs::path Out_Path() const { return folder.Path() / "out"; }
    Temp_Folder folder;
};

TEST_F(Bundle_Test, CreateThenExtractGivesBackEveryFile)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"app.exe", Noise(100000, 1)}, {"readme.txt", std::string(50000, 'r')},
        {"eight.bin", "12345678"}, {"caf\xC3\xA9.ini", "[section]\nkey=value\n"}};
    fs::create_directory(folder.Path() / "src");
    std::vector<std::u16string> paths;
    for (const auto& [name, content] : files) {
        Write_File(folder.Path("src/" + name), content);
        paths.push_back(folder.File("src/" + name));
    }
    std::string problem;
    ASSERT_TRUE(Create_Compressed_Bundle(paths, folder.File("b.zip"), &problem)) << problem;

    std::unique_ptr<TqFileStream> bundle;
    ASSERT_TRUE(OpenFileStream(folder.File("b.zip"), 0, bundle));
    std::vector<TqBundle_Entry> entries;
    ASSERT_TRUE(Read_Compressed_Bundle_Directory(*bundle, entries));
    ASSERT_EQ(entries.size(), files.size());
    EXPECT_EQ(entries[0].Name, "app.exe");
    // Offsets count from the start of the bundle, and the second member begins where the first
    // one's stored length ends.
    EXPECT_EQ(entries[0].Offset, 0);
    EXPECT_EQ(entries[1].Offset, entries[0].Length);
    // The UTF-8 "é" (C3 A9) comes back as the single byte E9.
    EXPECT_EQ(entries[3].Name, "caf\xE9.ini");  // stored in the system code page
    EXPECT_EQ(entries[2].Original_Size, 8);
    // Closes the bundle before the extractor opens it again.
    bundle.reset();

    ASSERT_TRUE(Extract_Compressed_Bundle(folder.File("b.zip"), Out(), &problem)) << problem;
    for (const auto& [name, content] : files)
        EXPECT_EQ(Read_File(folder.Path("out/" + name)), content) << name;
}

TEST_F(Bundle_Test, ExtractCreatesMissingFoldersAndAcceptsATrailingDelimiter)
{
    Write_File(folder.Path() / "b.zip", Raw_Bundle({{"a.txt", Compressed("alpha alpha")}}));
    // Three missing folder levels and a trailing "/" on the target.
    EXPECT_TRUE(Extract_Compressed_Bundle(folder.File("b.zip"), folder.File("x/y/z/")));
    EXPECT_EQ(Read_File(folder.Path() / "x/y/z/a.txt"), "alpha alpha");
}

TEST_F(Bundle_Test, WrongMagicExtractsNothing)
{
    // The magic is one off from 0xFACC; the target folder must then be missing or empty.
    Write_File(folder.Path() / "b.zip", Raw_Bundle({{"a.txt", Compressed("alpha alpha")}}, 0xFACD));
    std::string problem;
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), Out(), &problem));
    EXPECT_NE(problem.find("no FACC trailer"), std::string::npos);
    EXPECT_TRUE(!fs::exists(Out_Path()) || fs::is_empty(Out_Path()));
}

TEST_F(Bundle_Test, UnsafeNamesAreRefusedAndTheOtherMembersExtracted)
{
    const std::string content = "payload payload";
    // Absolute paths, parent and current folders, either separator, a drive prefix, control
    // characters, a name with ".." inside it and the empty name: every one is expected refused.
    const char* const unsafe[] = {"/tmp/abs.txt", "../up.txt", "..", ".", "sub/f.txt", "sub\\f.txt",
                                  "C:evil.txt",   "a\001b",  "tab\tname", "x..y", ""};
    std::vector<Raw_Member> members{{"first.txt", Compressed(content)}};
    for (const char* name : unsafe)
        members.push_back({name, Compressed(content)});
    members.push_back({"last.txt", Compressed(content)});
    Write_File(folder.Path() / "b.zip", Raw_Bundle(members));
    // With sub made beforehand, the expected tree shows that "sub/f.txt" and "sub\f.txt" put
    // nothing beside out; extraction reports failure, yet the first and last members are written.
    fs::create_directory(folder.Path() / "sub");

    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), folder.File("sub/out")));
    EXPECT_EQ(Tree(folder.Path()), (std::vector<std::string>{"b.zip", "sub", "sub/out", "sub/out/first.txt",
                                                             "sub/out/last.txt"}));
}

TEST_F(Bundle_Test, NameLengthByteAboveEightyIsRefused)
{
    std::string bundle = Raw_Bundle({{std::string(80, 'n'), Compressed("long name content")}});
    // The last entry starts 14 + 89 bytes from the end, and with one member it is the only one; 81
    // is one more than the name field holds.
    const size_t entry = bundle.size() - 14 - 89;
    bundle[entry] = char(81);
    Write_File(folder.Path() / "b.zip", bundle);
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), Out()));
    EXPECT_TRUE(fs::is_empty(Out_Path()));
}

TEST_F(Bundle_Test, DamagedMembersAreNotWrittenOverExistingFiles)
{
    std::string damaged = Compressed(Noise(5000, 8));
    // Flipping one bit halfway through the compressed data keeps this member from decompressing to
    // its original.
    damaged[damaged.size() / 2] ^= 0x40;
    Write_File(folder.Path() / "b.zip", Raw_Bundle({{"one.txt", Compressed("first member!")},
                                                    {"two.dll", damaged},
                                                    {"three.txt", Compressed("third member!")},
                                                    {"four.txt", "stored without compression"}}));
    fs::create_directory(Out_Path());
    // The file already installed under the damaged member's name must stay as it was.
    Write_File(Out_Path() / "two.dll", "the installed one");

    std::string problem;
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), Out(), &problem));
    EXPECT_NE(problem.find("two.dll"), std::string::npos);
    EXPECT_EQ(Read_File(Out_Path() / "one.txt"), "first member!");
    EXPECT_EQ(Read_File(Out_Path() / "two.dll"), "the installed one");
    EXPECT_EQ(Read_File(Out_Path() / "three.txt"), "third member!");
    // The member stored without compression is expected to be left unwritten.
    EXPECT_FALSE(fs::exists(Out_Path() / "four.txt"));
}

TEST_F(Bundle_Test, MemberDataOutsideTheBundleIsRefused)
{
    const std::string data = Compressed("some member data");
    Write_File(folder.Path() / "b.zip",
               Raw_Bundle({{"ok.txt", data}, {"past.txt", data, 1000}, {"before.txt", data, -5000}}));
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), Out()));
    EXPECT_EQ(Tree(Out_Path()), (std::vector<std::string>{"ok.txt"}));
}

TEST_F(Bundle_Test, DirectoryLargerThanTheFileIsNotABundle)
{
    std::string bundle = Raw_Bundle({{"a.txt", Compressed("alpha alpha")}});
    // The directory then claims more entries than the file holds. After it, a 3-byte file is too
    // short for the 14-byte trailer, and a missing file cannot be opened.
    bundle[bundle.size() - 10] = char(0xFF);  // count 0xFF01
    Write_File(folder.Path() / "b.zip", bundle);
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("b.zip"), Out()));
    Write_File(folder.Path() / "tiny.zip", "abc");
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("tiny.zip"), Out()));
    EXPECT_FALSE(Extract_Compressed_Bundle(folder.File("missing.zip"), Out()));
}

TEST_F(Bundle_Test, CreateRefusesWhatCannotBeExtractedAndLeavesNoBundle)
{
    fs::create_directories(folder.Path() / "a");
    fs::create_directories(folder.Path() / "b");
    Write_File(folder.Path() / "a/good.txt", "good content");
    Write_File(folder.Path() / "a/small.txt", "1234567");
    Write_File(folder.Path() / "b/GOOD.txt", "other content");
    Write_File(folder.Path("a/\xD7\x90.txt"), "hebrew name");  // not in Windows-1252
    Write_File(folder.Path() / ("a/" + std::string(81, 'n')), "long name content");
    // A seven-byte file, one byte under the eight-byte file that the first test bundles; two names
    // equal but for case; a name outside Windows-1252; an 81-byte name, one over the name field; a
    // missing file; and an empty list.
    const std::vector<std::vector<std::string>> refused = {
        {"a/good.txt", "a/small.txt"},
        {"a/good.txt", "b/GOOD.txt"},
        {"a/\xD7\x90.txt"},
        {"a/" + std::string(81, 'n')},
        {"a/missing.txt"},
        {},
    };
    for (const auto& names : refused) {
        std::vector<std::u16string> paths;
        for (const std::string& name : names)
            paths.push_back(folder.File(name));
        std::string problem;
        EXPECT_FALSE(Create_Compressed_Bundle(paths, folder.File("new.zip"), &problem)) << names.size();
        EXPECT_FALSE(problem.empty());
        // A refused list must leave no partial bundle behind.
        EXPECT_FALSE(fs::exists(folder.Path() / "new.zip"));
    }
    // A refused list leaves an existing bundle of that name alone.
    Write_File(folder.Path() / "old.zip", "previous bundle");
    // A case clash, which is refused, is aimed at an existing bundle that must keep its old bytes.
    EXPECT_FALSE(Create_Compressed_Bundle({folder.File("a/good.txt"), folder.File("b/GOOD.txt")},
                                          folder.File("old.zip")));
    EXPECT_EQ(Read_File(folder.Path() / "old.zip"), "previous bundle");
}

}  // namespace
