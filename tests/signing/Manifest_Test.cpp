// The signed package manifest: Ed25519 and SHA-256 against published vectors, the manifest's
// exact bytes, its parser's refusals, and the verdicts of the installer's check for every way a
// package, a catalog text or a shortcut row can differ from what was signed.

#include "signing/Manifest_Check.h"
#include "signing/Owner_Only.h"
#include "signing/Signing_Keys.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// RFC 8032, section 7.1, tests 1 and 2.
const char* const Rfc_Secret = "9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f";
const char* const Rfc_Public = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// The signature of the empty message under the first key pair. Later checks reuse it as a valid
// signature and break it in controlled ways.
const char* const Rfc_Empty_Signature =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
    "24655141438e7a100b";
// Second test: here the message is the single byte 0x72, as given in the vectors table below.
const char* const Rfc2_Secret = "4cc0bbe6d2fb48242cf0f6ae9e468999c0b87fd57e9eccb90b6ea340e32da108";
const char* const Rfc2_Public = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const char* const Rfc2_Signature =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
    "eeb00d291612bb0c00";

// Decodes hex into an N-byte array through Hex_Bytes. A bad string fails the current test and
// shows the text, but it does not stop the test, so the array is still returned.
template <size_t N>
std::array<uint8_t, N> Bytes(const char* hex)
{
    std::array<uint8_t, N> out{};
    EXPECT_TRUE(Hex_Bytes(hex, out.data(), N)) << hex;
    return out;
}

TqPackage_Manifest Hello_Manifest()
{
    TqPackage_Manifest m;
    m.Application = "ORV Hello";
    m.Version = Manifest_Version_Text(2.5L);
    m.Category = 6;
    // The describe test writes a three-byte file and expects exactly this entry back: name, size
    // and digest.
    m.Packages[0] = {"ORV Hello.zip", 3, Bytes<32>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")};
    m.Packages[1] = {"ORV Hello_Inst.zip", 0, Bytes<32>("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")};
    // The CR LF stays part of the value, so the body gives it as kill 19: five bytes, then two,
    // then twelve.
    m.Kill = "hello\r\nhello-daemon";
    m.Run = "hello.sh --first-run";
    // An empty parameters value is still written, as a zero length followed by an empty line.
    m.Shortcuts = {{"Hello", "hello.sh", ""}, {"Hello Help", "hello.sh", "--help"}};
    return m;
}

// The manifest above, byte for byte, signed with the key of RFC 8032's first test.
const std::string Hello_Body =
    "ORV package manifest 1\n"
    "application 9\nORV Hello\n"
    "version 3\n2.5\n"
    "category 1\n6\n"
    "package 13\nORV Hello.zip\nsize 1\n3\n"
    "sha256 64\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
    "package 18\nORV Hello_Inst.zip\nsize 1\n0\n"
    "sha256 64\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
    "kill 19\nhello\r\nhello-daemon\n"
    "run 20\nhello.sh --first-run\n"
    "shortcuts 1\n2\n"
    "title 5\nHello\ntarget 8\nhello.sh\nparameters 0\n\n"
    "title 10\nHello Help\ntarget 8\nhello.sh\nparameters 6\n--help\n";
// The 128 hex digits carry the 64-byte signature. It follows the body and covers only the body,
// since the parser's signed size equals Hello_Body.size().
const std::string Hello_Signature =
    "signature 128\nbacd1412225d27a7ad1419398717ae638ee6536a8668995e1062a8d1e86e49482bfbb92fe5e69d48a6b768813f2ad229"
    "50e87eaa980d23c7bf86f43c8f637e09\n";

// Built once on the first call and returned by reference, so every test compares against the same
// object.
const std::string& Hello_Signed()
{
    static const std::string text = Hello_Body + Hello_Signature;
    return text;
}

}  // namespace

TEST(Ed25519, SignsAndVerifiesThePublishedVectors)
{
    const struct {
        const char *secret, *pub, *signature;
        std::string message;
    } vectors[] = {{Rfc_Secret, Rfc_Public, Rfc_Empty_Signature, ""}, {Rfc2_Secret, Rfc2_Public, Rfc2_Signature, "\x72"}};
    for (const auto& v : vectors) {
        TqEd25519_Signature signature{};
        ASSERT_TRUE(Ed25519_Sign(Bytes<32>(v.secret), v.message, signature));
        // Ed25519 signing is deterministic, so the hex must match the published signature exactly.
        EXPECT_EQ(Hex_Text(signature.data(), signature.size()), v.signature);
        EXPECT_TRUE(Ed25519_Verify(Bytes<32>(v.pub), v.message, signature));
        EXPECT_FALSE(Ed25519_Verify(Bytes<32>(v.pub), v.message + "x", signature));
        // Flipping the low bit of byte 63, the last byte of S, must make the unchanged message
        // fail.
        signature[63] ^= 1;
        EXPECT_FALSE(Ed25519_Verify(Bytes<32>(v.pub), v.message, signature));
    }
    // A valid signature checked under the wrong public key must be refused.
    EXPECT_FALSE(Ed25519_Verify(Bytes<32>(Rfc2_Public), "", Bytes<64>(Rfc_Empty_Signature)));
    // S plus the group order verifies in the group, but RFC 8032 refuses it.
    TqEd25519_Signature malleable = Bytes<64>(Rfc_Empty_Signature);
    const auto order = Bytes<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // Adds the order to S (bytes 32 to 63) as little-endian numbers, one byte at a time with
    // carry. For example, 0xf0 plus 0x20 stores 0x10 and carries 1 into the next byte. A carry out
    // of the top byte is dropped.
    for (int i = 0, carry = 0; i < 32; ++i) {
        const int sum = malleable[size_t(32 + i)] + order[size_t(i)] + carry;
        malleable[size_t(32 + i)] = uint8_t(sum);
        carry = sum >> 8;
    }
    EXPECT_FALSE(Ed25519_Verify(Bytes<32>(Rfc_Public), "", malleable));
    // Keys of small value end libgcrypt's process; they are refused before they reach it.
    for (const char* key : {"0000000000000000000000000000000000000000000000000000000000000000",
                            "0100000000000000000000000000000000000000000000000000000000000000",
                            "ffffffffffffffffffffffffffffffffffffffffffffff000000000000000080"})
        EXPECT_FALSE(Ed25519_Verify(Bytes<32>(key), "", Bytes<64>(Rfc_Empty_Signature))) << key;
}

TEST(Manifest, IsWrittenAndReadByteForByte)
{
    const TqPackage_Manifest hello = Hello_Manifest();
    // The writer must produce the literal body byte for byte. Any change to field order or length
    // formatting breaks this, and the stored signature no longer matches.
    EXPECT_EQ(Manifest_Body(hello), Hello_Body);
    EXPECT_EQ(Signed_Manifest(hello, Bytes<32>(Rfc_Secret)), Hello_Signed());
    TqPackage_Manifest read;
    TqEd25519_Signature signature{};
    size_t signed_size = 0;
    // Parsing the signed text must give back an equal manifest, the signature, and the count of
    // bytes the signature covers.
    ASSERT_TRUE(Parse_Manifest(Hello_Signed(), read, signature, signed_size));
    EXPECT_EQ(read, hello);
    // The signature covers exactly the body and not the signature line itself.
    EXPECT_EQ(signed_size, Hello_Body.size());
    // Versions read back exactly, whatever their digits.
    EXPECT_EQ(Manifest_Version_Text(1.0L), "1");
    EXPECT_EQ(std::stold(Manifest_Version_Text(1.1L)), 1.1L);
}

TEST(Manifest, ParserRefusesAnythingOutsideTheFormat)
{
    // Replaces the first occurrence of from in the signed text, so each case breaks one thing and
    // leaves the rest valid. from must occur, because replace at npos throws std::out_of_range.
    const auto with = [](std::string from, const std::string& to) {
        std::string text = Hello_Signed();
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another header", with("manifest 1\n", "manifest 2\n")},
        {"a field out of order", with("version 3\n2.5\ncategory 1\n6\n", "category 1\n6\nversion 3\n2.5\n")},
        {"a length beyond the bytes", with("run 20\n", "run 999\n")},
        {"a length one short", with("run 20\n", "run 19\n")},
        {"a length over the field limit", with("run 20\n", "run 4097\n")},
        {"a length with a sign", with("run 20\n", "run +20\n")},
        {"a length with a leading zero", with("run 20\n", "run 020\n")},
        {"a length of 19 digits", with("run 20\n", "run 1000000000000000000\n")},
        {"a negative size", with("size 1\n3\n", "size 2\n-3\n")},
        {"more shortcuts than rows", with("shortcuts 1\n2\n", "shortcuts 1\n3\n")},
        {"more shortcuts than the limit", with("shortcuts 1\n2\n", "shortcuts 2\n65\n")},
        {"an upper-case digest", with("sha256 64\nba", "sha256 64\nBA")},
        {"a short digest", with("sha256 64\nba7816bf", "sha256 62\n7816bf")},
        {"a byte after the signature", Hello_Signed() + "\n"},
        {"no signature", Hello_Body},
        {"larger than a manifest may be", Hello_Signed() + std::string(Max_Manifest_Size, ' ')},
    };
    // Each case gets fresh outputs. Only the false result is checked, not what was filled in.
    for (const auto& c : cases) {
        TqPackage_Manifest read;
        TqEd25519_Signature signature{};
        size_t signed_size = 0;
        EXPECT_FALSE(Parse_Manifest(c.bytes, read, signature, signed_size)) << c.what;
    }
}

TEST(Manifest, CheckTellsUnsignedFromChanged)
{
    // The key the installer trusts in all but one case.
    const TqEd25519_Public key = Bytes<32>(Rfc_Public);
    TqPackage_Manifest other_application = Hello_Manifest();
    other_application.Application = "ORV Other";
    // A correct signature by the trusted key over another application's manifest. The table
    // expects Not_Signed for it, not Changed.
    const std::string other_signed = Signed_Manifest(other_application, Bytes<32>(Rfc_Secret));
    // The table expects Signed when text, key and held manifest agree, and Changed when only the
    // held manifest differs. It expects Not_Signed for a wrong key, for another application's
    // text, and for an altered signed byte even when the held manifest matches the altered text.
    const struct {
        const char* what;
        std::function<void(TqPackage_Manifest&)> held;  // what the installer holds, against the signed one
        std::string manifest;
        TqEd25519_Public key;
        TqManifest_Verdict verdict;
    } cases[] = {
        {"the genuine package", [](TqPackage_Manifest&) {}, Hello_Signed(), key, TqManifest_Verdict::Signed},
        {"a package byte altered", [](TqPackage_Manifest& m) { m.Packages[0].Sha256[7] ^= 0x20; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"a package grown", [](TqPackage_Manifest& m) { m.Packages[1].Size = 1; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"the run line altered", [](TqPackage_Manifest& m) { m.Run = "rm -rf ~"; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"a run line added", [](TqPackage_Manifest& m) { m.Run += "\r\nevil.sh"; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"the kill line altered", [](TqPackage_Manifest& m) { m.Kill = "e"; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"a shortcut's parameters altered", [](TqPackage_Manifest& m) { m.Shortcuts[1].Parameters = "--evil"; },
         Hello_Signed(), key, TqManifest_Verdict::Changed},
        {"a shortcut row added", [](TqPackage_Manifest& m) { m.Shortcuts.push_back({"x", "/bin/sh", ""}); },
         Hello_Signed(), key, TqManifest_Verdict::Changed},
        {"the category altered", [](TqPackage_Manifest& m) { m.Category = 9; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"the version altered", [](TqPackage_Manifest& m) { m.Version = "2.6"; }, Hello_Signed(), key,
         TqManifest_Verdict::Changed},
        {"signed by another key", [](TqPackage_Manifest&) {}, Hello_Signed(), Bytes<32>(Rfc2_Public),
         TqManifest_Verdict::Not_Signed},
        {"another application's manifest", [](TqPackage_Manifest&) {}, other_signed, key, TqManifest_Verdict::Not_Signed},
        {"a signed byte altered", [](TqPackage_Manifest& m) { m.Run = "hello.sh --first-rux"; },
         [] { std::string t = Hello_Signed(); t[t.find("first-run")+8] = 'x'; return t; }(), key,
         TqManifest_Verdict::Not_Signed},
    };
    // Each case starts from the manifest as signed and then applies its change.
    for (const auto& c : cases) {
        TqPackage_Manifest held = Hello_Manifest();
        c.held(held);
        EXPECT_EQ(Check_Manifest(c.manifest, c.key, held), c.verdict) << c.what;
    }
    // Every truncation of the file is unsigned.
    for (size_t size = 0; size < Hello_Signed().size(); ++size)
        ASSERT_EQ(Check_Manifest(std::string_view(Hello_Signed()).substr(0, size), key, Hello_Manifest()),
                  TqManifest_Verdict::Not_Signed)
            << size;
}

TEST(Manifest, PackageFilesAreDescribedByNameSizeAndDigest)
{
    Temp_Folder folder;
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before they are described.
    std::ofstream(folder.Path() / "ORV Hello.zip", std::ios::binary) << "abc";
    TqManifest_Package package;
    ASSERT_TRUE(Describe_Package_File(folder.Path() / "ORV Hello.zip", package));
    // The entry names the file alone, without its folder, to match the manifest.
    EXPECT_EQ(package, Hello_Manifest().Packages[0]);
    EXPECT_FALSE(Describe_Package_File(folder.Path() / "missing.zip", package));
}

TEST(Signing_Keys, KeyFilesAreMadeOnceAndReadBack)
{
    Temp_Folder folder;
    const auto file = folder.Path() / "maker.key";
    TqSigning_Key made, read;
    std::string problem;
    // Writes the key file and, beside it, a file of the same name with .pub added, which is read
    // below.
    ASSERT_TRUE(Write_New_Signing_Key(file, made, problem)) << problem;
    ASSERT_TRUE(Read_Signing_Key(file, read, problem)) << problem;
    EXPECT_EQ(read.Secret, made.Secret);
    EXPECT_EQ(read.Public, made.Public);
    std::ifstream pub(folder.Path() / "maker.key.pub");
    std::string line;
    // Only the first line of the public file is parsed.
    std::getline(pub, line);
    TqEd25519_Public parsed{};
    ASSERT_TRUE(Parse_Public_Key(line, parsed));
    EXPECT_EQ(parsed, made.Public);
    // An empty text means nobody but the owner has access to the secret key file.
    EXPECT_EQ(Owner_Only_Problem(file), "");
    // An existing key is never replaced; a file whose halves do not belong together is refused.
    EXPECT_FALSE(Write_New_Signing_Key(file, made, problem));
    // A key file is a header line, a secret line and a public line. This one pairs the first
    // test's secret with the second test's public key.
    std::ofstream(folder.Path() / "mixed.key") << "ORV signing key 1\nsecret " << Rfc_Secret << "\npublic "
                                               << Rfc2_Public << "\n";
    EXPECT_FALSE(Read_Signing_Key(folder.Path() / "mixed.key", read, problem));
    // The matching pair from the first test is accepted, so the refusal above comes from the
    // mismatch and not from the format.
    std::ofstream(folder.Path() / "rfc.key") << "ORV signing key 1\nsecret " << Rfc_Secret << "\npublic " << Rfc_Public
                                             << "\n";
    EXPECT_TRUE(Read_Signing_Key(folder.Path() / "rfc.key", read, problem)) << problem;
}
