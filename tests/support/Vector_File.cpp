/*
 * Reads stored byte vectors from tests/vectors under ORV_SOURCE_DIR, or under the current folder
 * when that variable is unset. It compares produced bytes against them and reports both sizes and
 * the first differing offset. When ORV_WRITE_VECTORS is exactly "1" and the vector file is absent,
 * the given bytes are written as the new vector instead.
 */
#include "support/Vector_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::filesystem::path Vector_Path(const std::string& name)
{
    const char* source = std::getenv("ORV_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "vectors" / name;
}

}  // namespace

std::string Vector_Bytes(const std::string& name)
{
    std::ifstream in(Vector_Path(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing vector " << Vector_Path(name);
        return std::string();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Expect_Vector(const std::string& name, std::string_view bytes)
{
    const std::filesystem::path path = Vector_Path(name);
    const char* write = std::getenv("ORV_WRITE_VECTORS");
    // An existing file is never overwritten: with the variable set, a vector that is present is
    // still compared.
    if (!std::filesystem::exists(path) && write && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::printf("wrote the new vector %s (%zu bytes): review it before committing\n", path.string().c_str(),
                    bytes.size());
        return;
    }
    const std::string expected = Vector_Bytes(name);
    // mismatch stops at the shorter range. For a 10-byte vector against 12 bytes, at is
    // expected.end(), so the size check fails and byte 10 is reported.
    const auto [at, _] = std::mismatch(expected.begin(), expected.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(expected.size() == bytes.size() && at == expected.end())
        << name << ": " << bytes.size() << " bytes against the vector's " << expected.size()
        << ", first difference at byte " << (at - expected.begin());
}
