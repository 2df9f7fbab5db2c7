#pragma once
// A request batch as the server reads it from a request document: the user, the requests in order
// and the client's stamp. Binary content (a request's "Data") stays in the document and is
// addressed by offset and size.

#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a condition group joins the result of the groups before it.
enum class TqServer_Gate : uint8_t { And, Or, And_Not, Or_Not };

// One "Where": the values are alternatives for one field.
struct TqWhere_Group {
    std::u16string Field;
    TqServer_Gate Gate = TqServer_Gate::And;
    // The kind the client declared for the field (Custom_Type), -1 when none was given.
    int Custom_Type = -1;
    std::vector<std::u16string> Texts;
    std::vector<Extended> Numbers;
};

struct TqServer_Request {
    std::u16string Index;
    std::u16string Command;
    std::u16string Table;
    // Storage_Attrib of onTable (or of Folder for a files list); empty when not given.
    std::u16string Storage_Attrib;
    std::u16string From_Attrib, To_Attrib;
    std::optional<std::u16string> PsKey;
    std::optional<Extended> PeKey;
    std::optional<std::vector<std::u16string>> Select;
    std::u16string Remember_Nickname;
    std::optional<std::u16string> Folder;
    std::u16string Folder_Attrib;
    std::optional<uint32_t> Verify_Size;
    std::optional<double> Verify_Time;
    std::optional<uint16_t> Verify_CRC;
    // The "Data" element's content in the document; Data_Offset -1 when absent.
    int64_t Data_Offset = -1;
    int64_t Data_Size = 0;
    // A condition block was given (possibly empty).
    bool Has_Wheres = false;
    std::vector<TqWhere_Group> Wheres;
};

struct TqServer_Batch {
    std::u16string User_Name;
    std::vector<TqServer_Request> Requests;
    std::optional<double> Client_System_Time;
};

// Limits of one batch: what a client can queue, and what keeps a hostile document small.
inline constexpr size_t Max_Batch_Requests = 1000;
inline constexpr size_t Max_Where_Groups = 200;
inline constexpr size_t Max_Where_Values = 2000;
