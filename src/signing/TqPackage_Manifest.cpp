/*
 * Writes and reads the package manifest as a header line followed by labelled fields in a fixed
 * order. Each field is a label, a space, the value's length in decimal, a line end, the value and
 * a final line end. Manifest_Body lays out the fields, and Signed_Manifest adds a signature field
 * over exactly those bytes. Parse_Manifest reads them back in the same order, bounding each length
 * before use, and reports where the signed part ends so that Check_Manifest can verify it.
 */
#include "signing/TqPackage_Manifest.h"

#include "signing/Signing_Keys.h"

#include <charconv>

namespace {

constexpr std::string_view Header = "ORV package manifest 1\n";
// Decimal numbers: sizes and counts, never more than 18 digits (below 2^63).
constexpr size_t Max_Number_Digits = 18;

void Put(std::string& out, std::string_view label, std::string_view value)
{
    // For example, Put(out, "run", "a b") appends "run 3\na b\n".
    out.append(label).append(" ").append(std::to_string(value.size())).append("\n").append(value).append("\n");
}

bool Plain_Number(std::string_view text, int64_t& value)
{
    // Empty text, leading zeros, signs and more than 18 digits are refused, so each number has a
    // single spelling. That keeps equal manifests byte-for-byte equal.
    if (text.empty() || text.size() > Max_Number_Digits || (text[0] == '0' && text.size() > 1))
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // Eighteen digits stay below 2^63, so from_chars cannot overflow here.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes the fields of a manifest from its front, in order; each check bounds the length first.
class Field_Reader {
public:
    explicit Field_Reader(std::string_view bytes) : rest_(bytes) {}
    bool Header_Line()
    {
        if (rest_.substr(0, Header.size()) != Header)
            return false;
        rest_.remove_prefix(Header.size());
        return true;
    }
    bool Text(std::string_view label, std::string& value)
    {
        // The length guard comes before rest_[label.size()] is read, so that index is always
        // inside the text.
        if (rest_.size() <= label.size() || rest_.substr(0, label.size()) != label || rest_[label.size()] != ' ')
            return false;
        rest_.remove_prefix(label.size() + 1);
        const size_t line_end = rest_.find('\n');
        int64_t length = 0;
        // The length line must be a plain number no larger than Max_Manifest_Field, and the bytes
        // after it must hold the value plus its line end. For "run 3\nabc\n", the rest is
        // "3\nabc\n", line_end is 1, and 6 - 1 - 1 = 4 >= 3 + 1.
        if (line_end == std::string_view::npos || !Plain_Number(rest_.substr(0, line_end), length) ||
            size_t(length) > Max_Manifest_Field || rest_.size() - line_end - 1 < size_t(length) + 1)
            return false;
        rest_.remove_prefix(line_end + 1);
        // The value is taken by its length, so it may itself contain line ends. Only the byte
        // right after it must be one.
        if (rest_[size_t(length)] != '\n')
            return false;
        value.assign(rest_.substr(0, size_t(length)));
        rest_.remove_prefix(size_t(length) + 1);
        return true;
    }
    bool Number(std::string_view label, int64_t& value)
    {
        std::string text;
        return Text(label, text) && Plain_Number(text, value);
    }
    bool Hex(std::string_view label, uint8_t* out, size_t size)
    {
        std::string text;
        // Only small-letter digits are taken, as Hex_Text writes them, so a hash or signature has
        // a single spelling.
        return Text(label, text) && text.size() == 2 * size && text == Lower_Hex(text) &&
               Hex_Bytes(text, out, size);
    }
    size_t Rest() const { return rest_.size(); }

private:
    static std::string Lower_Hex(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'F')
                c = char(c - 'A' + 'a');
        return text;
    }
    std::string_view rest_;
};

bool Read_Package(Field_Reader& reader, TqManifest_Package& package)
{
    return reader.Text("package", package.Name) && reader.Number("size", package.Size) &&
           reader.Hex("sha256", package.Sha256.data(), package.Sha256.size());
}

bool Read_Shortcuts(Field_Reader& reader, std::vector<TqManifest_Shortcut>& shortcuts)
{
    int64_t count = 0;
    // The count is bounded before resize. Plain_Number never yields a negative count.
    if (!reader.Number("shortcuts", count) || size_t(count) > Max_Manifest_Shortcuts)
        return false;
    shortcuts.resize(size_t(count));
    for (TqManifest_Shortcut& shortcut : shortcuts)
        if (!reader.Text("title", shortcut.Title) || !reader.Text("target", shortcut.Target) ||
            !reader.Text("parameters", shortcut.Parameters))
            return false;
    return true;
}

}  // namespace

std::string Manifest_Version_Text(long double version)
{
    char text[64];
    // to_chars without a precision writes the shortest text that reads back as the same value. An
    // empty string means the text did not fit the buffer.
    const auto [end, error] = std::to_chars(text, text + sizeof text, version);
    return error == std::errc() ? std::string(text, end) : std::string();
}

bool Parse_Shortcut_Option(std::string_view text, TqManifest_Shortcut& shortcut)
{
    // For "Editor=app.exe,-n" the title is "Editor", the target "app.exe" and the parameters "-n".
    // A title cannot hold "=", parameters may hold more commas, and an empty title or target is
    // refused.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return false;
    const std::string_view target = text.substr(eq + 1);
    const size_t comma = target.find(',');
    shortcut.Title = std::string(text.substr(0, eq));
    shortcut.Target = std::string(target.substr(0, comma));
    shortcut.Parameters = comma == std::string_view::npos ? std::string() : std::string(target.substr(comma + 1));
    return !shortcut.Target.empty();
}

std::string Manifest_Body(const TqPackage_Manifest& manifest)
{
    // Fields must stay in the order Parse_Manifest reads them, or no signed manifest would parse.
    std::string out(Header);
    Put(out, "application", manifest.Application);
    Put(out, "version", manifest.Version);
    Put(out, "category", std::to_string(manifest.Category));
    // Parse_Manifest reads back exactly two package entries.
    for (const TqManifest_Package& package : manifest.Packages) {
        Put(out, "package", package.Name);
        Put(out, "size", std::to_string(package.Size));
        Put(out, "sha256", Hex_Text(package.Sha256.data(), package.Sha256.size()));
    }
    Put(out, "kill", manifest.Kill);
    Put(out, "run", manifest.Run);
    Put(out, "shortcuts", std::to_string(manifest.Shortcuts.size()));
    for (const TqManifest_Shortcut& shortcut : manifest.Shortcuts) {
        Put(out, "title", shortcut.Title);
        Put(out, "target", shortcut.Target);
        Put(out, "parameters", shortcut.Parameters);
    }
    return out;
}

std::string Signed_Manifest(const TqPackage_Manifest& manifest, const TqEd25519_Secret& secret)
{
    std::string out = Manifest_Body(manifest);
    TqEd25519_Signature signature{};
    // An empty string means signing failed.
    if (!Ed25519_Sign(secret, out, signature))
        return {};
    // The signature field comes after the body it signs, so the signed bytes are exactly
    // Manifest_Body's output.
    Put(out, "signature", Hex_Text(signature.data(), signature.size()));
    return out;
}

bool Parse_Manifest(std::string_view bytes, TqPackage_Manifest& manifest, TqEd25519_Signature& signature,
                    size_t& signed_size)
{
    // Oversized input is refused before any field is read.
    if (bytes.size() > Max_Manifest_Size)
        return false;
    Field_Reader reader(bytes);
    if (!reader.Header_Line() || !reader.Text("application", manifest.Application) ||
        !reader.Text("version", manifest.Version) || !reader.Number("category", manifest.Category) ||
        !Read_Package(reader, manifest.Packages[0]) || !Read_Package(reader, manifest.Packages[1]) ||
        !reader.Text("kill", manifest.Kill) || !reader.Text("run", manifest.Run) ||
        !Read_Shortcuts(reader, manifest.Shortcuts))
        return false;
    // Everything consumed so far, header through shortcuts, is the signed part.
    signed_size = bytes.size() - reader.Rest();
    // Any byte after the signature field makes the manifest invalid.
    return reader.Hex("signature", signature.data(), signature.size()) && reader.Rest() == 0;
}
