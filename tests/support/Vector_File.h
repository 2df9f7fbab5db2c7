#pragma once
// Fixed byte vectors of the system's formats, one file each in tests/vectors/. Each was written once
// by the code and then checked by hand against the format it pins; from then on a format change
// breaks its vector and must change the file on purpose. A vector that is missing fails its test,
// unless ORV_WRITE_VECTORS=1 is in the environment: then the bytes given are written as the new
// vector, to be reviewed before they are committed.

#include <string>
#include <string_view>

// The session key and database folder the vectors are made with.
inline const std::u16string Vector_Key = u"Test session key of the scripted peer, 56 characters!!";
inline const std::u16string Vector_Folder = u"Test DB";

// The bytes of a vector; empty (and a failure) when it is missing.
std::string Vector_Bytes(const std::string& name);
// Expects the bytes to be the vector, naming the first byte that differs.
void Expect_Vector(const std::string& name, std::string_view bytes);
