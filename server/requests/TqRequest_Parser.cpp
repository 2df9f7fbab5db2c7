/*
 * Builds a TqServer_Batch from a request document as the base XML processor calls back for each
 * element. Requests sit at level 0, a request's fields at level 1, condition groups at level 2 and
 * their conditions at level 3; elements anywhere else are ignored. The in_request_ and in_where_
 * flags record which request and which group later elements belong to. Kept text is charged to the
 * budget share in 64 KiB steps, and the deadline is checked per element. Any exceeded limit goes
 * through Fail, which keeps the first problem and stops decoding. Bound should be called before
 * Parse, which resets the batch and every counter.
 */
#include "server/requests/TqRequest_Parser.h"

#include "net/TqStream.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/requests/Text_Lines.h"
#include "server/requests/TqRequest_Deadline.h"
#include "server/wire/TqMemory_Budget.h"

namespace {

// Levels of the document: top-level elements, a request's elements, condition groups, conditions.
constexpr uint16_t Top_Level = 0;
constexpr uint16_t Request_Level = 1;
constexpr uint16_t Wheres_Level = 2;
constexpr uint16_t Condition_Level = 3;

// Tag and attribute names are ASCII; letters compare without case.
bool Is(std::string_view tag, std::string_view name)
{
    // Each byte is widened as unsigned before lowering, so Is("onfield", "onField") is true, while
    // names of different lengths never match.
    if (tag.size() != name.size())
        return false;
    for (size_t i = 0; i < tag.size(); ++i)
        if (Ascii_Lower(char16_t(uint8_t(tag[i]))) != Ascii_Lower(char16_t(uint8_t(name[i]))))
            return false;
    return true;
}

const std::u16string* Argument(const TqXML_Arguments& arguments, std::string_view name)
{
    for (const TqXML_Argument& argument : arguments) {
        // The argument list ends at the first empty name, and arguments after it are never
        // searched.
        if (argument.Arg_Name.empty())
            break;
        if (Is(argument.Arg_Name, name))
            return &argument.Arg_Value;
    }
    return nullptr;
}

std::u16string Argument_Text(const TqXML_Arguments& arguments, std::string_view name)
{
    const std::u16string* value = Argument(arguments, name);
    return value ? *value : std::u16string();
}

std::optional<TqServer_Gate> Gate_Of(std::u16string_view text)
{
    // A missing or empty LogicGate means AND. Unknown text gives nullopt, which Condition_Element
    // turns into a failure.
    if (text.empty() || Same_Text(text, u"AND"))
        return TqServer_Gate::And;
    if (Same_Text(text, u"OR"))
        return TqServer_Gate::Or;
    if (Same_Text(text, u"AND NOT"))
        return TqServer_Gate::And_Not;
    if (Same_Text(text, u"OR NOT"))
        return TqServer_Gate::Or_Not;
    return std::nullopt;
}

// The budget is charged in steps of this much, and once more at the end.
constexpr size_t Charge_Step = 64 * 1024;

// This counts the string object plus its capacity rather than its length. A text with capacity 100
// costs sizeof(std::u16string) plus 200 bytes.
size_t Text_Bytes(const std::u16string& text) { return sizeof(text) + text.capacity() * sizeof(char16_t); }

template <typename T>
bool Read_Exact(TqStream& stream, int32_t size, T& value)
{
    // The size must equal the type's size exactly. Otherwise nothing is read and the caller leaves
    // its field unset.
    return size == int32_t(sizeof(T)) && stream.Read(&value, sizeof(T)) == sizeof(T);
}

}  // namespace

TqRequest_Parser::TqRequest_Parser() : TqXML_Processor(nullptr) {}

void TqRequest_Parser::Bound(const TqRequest_Limits& limits, TqBudget_Share* budget, TqRequest_Deadline* deadline)
{
    limits_ = limits;
    budget_ = budget;
    deadline_ = deadline;
    // The base processor's text limit follows the same limits.
    Max_Text_Bytes = limits.Max_Text_Bytes;
}

bool TqRequest_Parser::Parse()
{
    // Everything is reset, so one parser can serve batch after batch with the same bounds.
    batch_ = TqServer_Batch();
    problem_.clear();
    in_request_ = in_where_ = false;
    value_count_ = 0;
    uncharged_ = 0;
    const bool parsed = Parse_Document();
    // The remainder below a charge step is charged only when the document parsed.
    if (parsed)
        Charge(0);
    // A problem set by Fail takes precedence over the base processor's Parse_Problem, and the
    // generic text is used only when neither exists.
    if (!parsed && problem_.empty())
        problem_ = Parse_Problem.empty() ? "the request document is malformed" : Parse_Problem;
    // Parse_Document may still report success after Fail stopped decoding, so problem_ decides as
    // well.
    return parsed && problem_.empty();
}

const std::u16string& TqRequest_Parser::Kept(const std::u16string& text)
{
    // The reference is returned unchanged, so the caller makes the copy that was just counted.
    uncharged_ += Text_Bytes(text);
    if (uncharged_ >= Charge_Step)
        Charge(0);
    return text;
}

// Adds bytes to what is kept and charges everything not charged yet.
void TqRequest_Parser::Charge(size_t bytes)
{
    uncharged_ += bytes;
    // When Add refuses, the batch fails, and the bytes are still dropped from uncharged_, so they
    // are never offered again. Without a budget nothing is charged.
    if (budget_ && uncharged_ > 0 && !budget_->Add(int64_t(uncharged_)))
        Fail("the server is busy; try again later");
    uncharged_ = 0;
}

bool TqRequest_Parser::Out_Of_Time()
{
    if (!deadline_ || !deadline_->Passed())
        return false;
    Fail("the request took longer than " + std::to_string(deadline_->Allowed().count()) + " seconds");
    return true;
}

void TqRequest_Parser::Fail(const std::string& problem)
{
    // Only the first problem is kept, but every call stops decoding.
    if (problem_.empty())
        problem_ = problem;
    Stop_Decoding = true;
}

TqServer_Request* TqRequest_Parser::Current_Request()
{
    // This is null outside a Request element, for example for top-level elements after a request
    // has closed.
    return in_request_ && !batch_.Requests.empty() ? &batch_.Requests.back() : nullptr;
}

void TqRequest_Parser::On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments)
{
    // The open element's own depth is taken before the base call handles the element.
    const uint16_t level = Tree_Level;
    TqXML_Processor::On_Open_Element(TagName, Arguments);
    if (Out_Of_Time())
        return;
    if (level == Top_Level && Same_Text(TagName, u"Request")) {
        if (batch_.Requests.size() >= Max_Batch_Requests)
            return Fail("more than 1000 requests in one batch");
        batch_.Requests.emplace_back();
        Charge(sizeof(TqServer_Request));
        in_request_ = true;
    } else if (level == Request_Level && in_request_ && Same_Text(TagName, u"Wheres_Group")) {
        Current_Request()->Has_Wheres = true;
    } else if (level == Wheres_Level && in_request_ && Same_Text(TagName, u"Where")) {
        TqServer_Request& request = *Current_Request();
        if (request.Wheres.size() >= Max_Where_Groups)
            return Fail("too many condition groups in one query");
        request.Wheres.emplace_back();
        Charge(sizeof(TqWhere_Group));
        in_where_ = true;
    }
}

void TqRequest_Parser::On_Close_Element()
{
    TqXML_Processor::On_Close_Element();
    // Dropping below level 3 means the Where group has closed, so stray level-3 elements are not
    // misfiled.
    if (Tree_Level < Condition_Level)
        in_where_ = false;
    // Back at top level the Request has closed, and Current_Request then yields null.
    if (Tree_Level == Top_Level)
        in_request_ = false;
}

void TqRequest_Parser::On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                                  const TqXML_Arguments& Arguments)
{
    if (Out_Of_Time()) {
        Stop = true;
        return;
    }
    if (Tree_Level == Top_Level) {
        if (Is(TagName, "UserName"))
            batch_.User_Name = Kept(Text);
    } else if (Tree_Level == Request_Level) {
        if (TqServer_Request* request = Current_Request())
            Request_Element(*request, TagName, Text, Arguments);
    } else if (Tree_Level == Condition_Level && in_where_) {
        Condition_Element(TagName, Text, Arguments);
    }
    // A Fail inside the handlers halts the document here.
    Stop = Stop || Stop_Decoding;
}

void TqRequest_Parser::Request_Element(TqServer_Request& request, const std::string& tag,
                                       const std::u16string& text, const TqXML_Arguments& arguments)
{
    if (Is(tag, "Index")) {
        request.Index = Kept(text);
    } else if (Is(tag, "Command")) {
        request.Command = Kept(text);
    } else if (Is(tag, "onTable")) {
        request.Table = Kept(text);
        request.Storage_Attrib = Kept(Argument_Text(arguments, "Storage_Attrib"));
        request.From_Attrib = Kept(Argument_Text(arguments, "FromAttrib"));
        request.To_Attrib = Kept(Argument_Text(arguments, "ToAttrib"));
    } else if (Is(tag, "PsKey")) {
        request.PsKey = Kept(text);
    } else if (Is(tag, "Select")) {
        // Text_Lines yields no value when the list has more than Max_List_Lines lines.
        request.Select = Text_Lines(text, limits_.Max_List_Lines);
        if (!request.Select)
            return Fail("more than " + std::to_string(limits_.Max_List_Lines) + " fields in one list");
        // Each line of the list is charged to the budget.
        for (const std::u16string& line : *request.Select)
            Kept(line);
    } else if (Is(tag, "Remember_Nickname")) {
        request.Remember_Nickname = Kept(text);
    } else if (Is(tag, "Folder")) {
        request.Folder = Kept(text);
        request.Folder_Attrib = Kept(Argument_Text(arguments, "Storage_Attrib"));
    } else if (Is(tag, "Wheres_Group")) {
        // A condition block without conditions arrives as an empty text element.
        request.Has_Wheres = true;
    }
}

void TqRequest_Parser::Add_Value_Count()
{
    // The count covers the whole batch, because only Parse resets it.
    if (++value_count_ > Max_Where_Values)
        Fail("too many condition values in one batch");
}

void TqRequest_Parser::Condition_Element(const std::string& tag, const std::u16string& text,
                                         const TqXML_Arguments& arguments)
{
    // in_where_ is set only after a group was added, so back() exists here.
    TqWhere_Group& group = Current_Request()->Wheres.back();
    if (Is(tag, "onField")) {
        group.Field = Kept(text);
        const std::optional<TqServer_Gate> gate = Gate_Of(Argument_Text(arguments, "LogicGate"));
        if (!gate)
            return Fail("unknown LogicGate on field " + Wide_To_Utf8(text));
        group.Gate = *gate;
        if (const std::u16string* type = Argument(arguments, "Custom_Type")) {
            const std::string digits = Wide_To_Utf8(*type);
            // Only one or two decimal digits up to 13 are accepted, which also keeps stoi from
            // throwing. "07" gives 7, while "14", "" and "-1" fail.
            if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(digits) > 13)
                return Fail("Custom_Type " + digits + " is not a field kind");
            group.Custom_Type = std::stoi(digits);
        }
    } else if (Is(tag, "SameVal")) {
        // Text values go to Texts, and numeric values arriving as streams go to Numbers. Both
        // count toward Max_Where_Values.
        group.Texts.push_back(Kept(text));
        Add_Value_Count();
    }
}

void TqRequest_Parser::On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop,
                                         int32_t SizeInBytes)
{
    if (Tree_Level == Top_Level && Is(TagName, "Client_System_Time")) {
        // A time of any size other than sizeof(double) is ignored rather than failing the batch.
        double stamp = 0;
        if (Read_Exact(Stream, SizeInBytes, stamp))
            batch_.Client_System_Time = stamp;
    } else if (Tree_Level == Request_Level) {
        if (TqServer_Request* request = Current_Request())
            Request_Stream(*request, TagName, Stream, SizeInBytes);
    } else if (Tree_Level == Condition_Level && in_where_ && Is(TagName, "SameVal")) {
        uint8_t bytes[Extended_Size];
        // Unlike the optional top-level and verify values, a numeric condition of the wrong size
        // fails the batch.
        if (SizeInBytes != int32_t(Extended_Size) || Stream.Read(bytes, Extended_Size) != Extended_Size)
            return Fail("a numeric condition value must be 10 bytes");
        Current_Request()->Wheres.back().Numbers.push_back(Extended_From_Bytes(bytes));
        Add_Value_Count();
    }
    Stop = Stop || Stop_Decoding;
}

void TqRequest_Parser::Request_Stream(TqServer_Request& request, const std::string& tag, TqStream& stream,
                                      int32_t size)
{
    if (Is(tag, "Data")) {
        // The bytes are not read here. Their position and size are recorded for later reading from
        // the stream.
        request.Data_Offset = stream.Position();
        request.Data_Size = size;
    } else if (Is(tag, "PeKey")) {
        uint8_t bytes[Extended_Size];
        if (size != int32_t(Extended_Size) || stream.Read(bytes, Extended_Size) != Extended_Size)
            return Fail("PeKey must be 10 bytes");
        request.PeKey = Extended_From_Bytes(bytes);
    } else if (Is(tag, "VerifySize")) {
        // The verify values are set only when their sizes match exactly, and they stay unset
        // otherwise.
        uint32_t value = 0;
        if (Read_Exact(stream, size, value))
            request.Verify_Size = value;
    } else if (Is(tag, "VerifyUpdateUTC")) {
        double value = 0;
        if (Read_Exact(stream, size, value))
            request.Verify_Time = value;
    } else if (Is(tag, "VerifyCRC")) {
        uint16_t value = 0;
        if (Read_Exact(stream, size, value))
            request.Verify_CRC = value;
    }
}
