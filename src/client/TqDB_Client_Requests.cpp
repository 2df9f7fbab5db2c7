// The request batch: Reset, the table requests with their validations, and query conditions.

#include "client/TqDB_Client.h"

#include "client/Client_Tables.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <algorithm>

namespace {

// Kind of a same-value condition group.
constexpr uint8_t Same_Value_Condition = 3;

// Text of a logic gate for the LogicGate argument of a Where element; any value other than OR, AND
// NOT and OR NOT, qe_AND included, gives "AND".
const char16_t* Gate_Text(Tqds_Logic gate)
{
    switch (gate) {
    case qe_OR: return u"OR";
    case qe_AND_NOT: return u"AND NOT";
    case qe_OR_NOT: return u"OR NOT";
    default: return u"AND";
    }
}

// Column 0 is treated as the primary key throughout, and its field kind decides whether a key is
// checked and sent as text (GetCell) or as a number (GetRCell).
bool Has_String_Key(TqTable& table)
{
    return IS_String_Kind(table.Field_Kind_By_Index(0));
}

// A, D and N are accepted at both ends of a move, but T only as the target, so
// Move_Records_By_Query refuses to move records out of T.
bool Legal_Attribute(char16_t attrib, bool target)
{
    return attrib == u'A' || attrib == u'D' || attrib == u'N' || (target && attrib == u'T');
}

}  // namespace

// A batch in flight is left alone unless Hard_After_Thread_Break forces the reset. Only the first
// Items_Used slots are cleared, because no request has written beyond that mark. The state is
// cleared even when disconnected, but then no new document is begun and the result is false.
bool TqDB_Client::Reset(bool Hard_After_Thread_Break)
{
    if (Busy_Flag && !Hard_After_Thread_Break)
        return false;
    Busy_Flag = false;
    Item_Index = 0;
    for (int32_t i = 0; i < Items_Used; ++i)
        ItemsPos[size_t(i)] = TqDB_Client_Item();
    Items_Used = 0;
    Critical_Error_Flag = false;
    Clear_Condition_State();
    Where_Condition_On_This_Query_Flag = false;
    Write_XML_MS->Clear();
    Read_XML_MS->Clear();
    if (!Connected_To_Server()) {
        Post_Status(u"You are disconnected from the Server. operation cancelled.", true);
        return false;
    }
    // Every request of the batch is appended to this document, after UserName and the time offset.
    Begin_Document("UTF-8", true, false);
    Add_Element("UserName", UserName);
    // All of the client's times are UTC.
    Add_Element("User_Local_Time_Offset", u"0");
    return true;
}

// Forgets the open Where group and the open query or move statement, so the next Where call needs
// a new Query and opens a fresh Where element.
void TqDB_Client::Clear_Condition_State()
{
    Where_Last_Table_Pointer = nullptr;
    Where_Last_FieldName.clear();
    Where_Last_Func_Type = 0;
    Where_Last_LogicGate = qe_AND;
    Safe_Query_Statment_Open = false;
}

// This is the shared gate of the public request methods: an application schema must exist, no
// batch may be in flight, no critical error may be pending, and the server must be connected.
bool TqDB_Client::Request_Allowed() const
{
    return TqScm::Application() && !Busy_Flag && !Critical_Error_Flag && Connected_To_Server();
}

// Appends one Request element and leaves it open for the caller's own elements, which the caller
// closes with Close_Request. The position becomes the Index the response answers with: the first
// request of a batch gets Index 0 and leaves Item_Index at 1. Storage_Attrib is sent only for a
// non-empty Attrib, and onTable only when the table has a schema table.
bool TqDB_Client::Add_Request(const std::u16string& Command, TqTable* Table, const std::u16string& Attrib)
{
    if (Busy_Flag || Critical_Error_Flag || !Connected_To_Server())
        return false;
    // A full batch is refused, and its first request is logged with its command and
    // owner-qualified table name.
    if (Item_Index >= Max_Requests) {
        Publish_Error(u"Cannot contain more then 1000 requests !");
        std::u16string line = u"Req 0 Command: " + ItemsPos[0].Command;
        if (TqTable* first = ItemsPos[0].Component)
            line += u"; Component:" + (first->Owner() ? first->Owner()->Name() : std::u16string()) + u"." + first->Name();
        Write_Log(line);
        return false;
    }
    if (Item_Index == 0)
        Post_Status(Step_Text(u"Building Request") + u"...");
    const int32_t position = Item_Index++;
    // Items_Used keeps the highest count reached, which bounds the slots Reset clears.
    Items_Used = std::max(Items_Used, Item_Index);
    TqDB_Client_Item& item = ItemsPos[size_t(position)];
    // The slot is reset before use, so fields set for an earlier batch, such as a file name, do
    // not carry over.
    item = TqDB_Client_Item();
    item.Component = Table;
    item.Command = Command;
    Open_Element("Request");
    Add_Element("Index", Integer_Text(position));
    Add_Element("Command", Command);
    if (Table && Table->Table()) {
        std::vector<TqXML_Argument> arguments;
        if (!Attrib.empty())
            arguments.push_back({"Storage_Attrib", Attrib});
        Add_Element("onTable", Table->Table()->Name(), arguments);
    }
    return true;
}

void TqDB_Client::Close_Request()
{
    Close_Element("");
}

// A table object without its schema table counts as missing, and the given message is published
// against it.
bool TqDB_Client::Check_Table(TqTable* Table, const char16_t* Message)
{
    if (Table && Table->Table())
        return true;
    Publish_Error(Message, Table);
    return false;
}

bool TqDB_Client::Check_Writable()
{
    if (!Read_Only_Mode)
        return true;
    Publish_Error(Translate_Text(u"Your user is in READ ONLY mode. You cannot update data."));
    return false;
}

// Every row needs a key in column 0: non-empty text for a string key, or non-zero for a numeric
// one. A table with no rows passes.
bool TqDB_Client::Rows_Have_Primary_Key(TqTable& Table)
{
    const bool string_key = Has_String_Key(Table);
    for (int32_t row = 0; row < Table.RowCount(); ++row) {
        if (string_key ? Table.GetCell(0, row).empty() : Table.GetRCell(0, row) == 0)
            return false;
    }
    return true;
}

void TqDB_Client::Add_Select(TqTable& Table)
{
    Add_Element("Select", Select_Text(Table));
}

// Header, rows and footer are written into Write_XML_MS in that order. The first failure stops the
// chain, and a failure at any step publishes the same memory error.
bool TqDB_Client::Add_Data(TqTable& Table)
{
    if (Push_Stream_Header("Data") && Save_Wire_Rows(Table, *Write_XML_MS) && Push_Stream_Footer())
        return true;
    Publish_Error(u"Cannot saving the table data to stream. Maybe there is NOT Enough RAM.", &Table);
    return false;
}

// Table requests -------------------------------------------------------------------------------

void TqDB_Client::Load(TqTable* HTable, const std::u16string& PrimaryKey, const std::u16string& Attrib)
{
    if (!Request_Allowed() || !Check_Table(HTable, u"Cannot load records without Table Name"))
        return;
    const TqScmField* first = HTable->Table()->Fields.Items(0);
    // Loading is by text key only: the schema's first field must exist and be a string field, and
    // the key must not be empty.
    if (PrimaryKey.empty() || !first || !first->IS_String_Field()) {
        Publish_Error(u"Cannot load records without Primary Key", HTable);
        return;
    }
    if (!Add_Request(u"Load", HTable, Attrib))
        return;
    Add_Element("PsKey", PrimaryKey);
    // Private tables also send their Select, as in Save and Query.
    if (Is_Private_Table(*HTable))
        Add_Select(*HTable);
    Close_Request();
}

void TqDB_Client::Save(TqTable* MainTable, const std::u16string& Attrib)
{
    Save(MainTable, {}, Attrib);
}

void TqDB_Client::Save(TqTable* MainTable, const std::vector<TqTable*>& SubTables, const std::u16string& Attrib)
{
    if (!Request_Allowed() || !Check_Writable() || !Check_Table(MainTable, u"Cannot save records without Table Name"))
        return;
    TqScmTable& schema_table = *MainTable->Table();
    const bool private_table = Is_Private_Table(*MainTable);
    if (private_table) {
        // A private table must carry the schema's first field as its wire column 0 and, unless
        // StoreOnBigFile, the second field as column 1.
        const TqScmField* key = schema_table.Fields.Items(0);
        if (!key || Wire_Field(*MainTable, 0) != key) {
            Publish_Error(u"Cannot save because the primary key field is missing within the private table", MainTable);
            return;
        }
        const TqScmField* second = schema_table.Fields.Items(1);
        if (!schema_table.StoreOnBigFile && (!second || Wire_Field(*MainTable, 1) != second)) {
            Publish_Error(u"Cannot save because the secondary key field is missing within the private table",
                          MainTable);
            return;
        }
    }
    if (!Rows_Have_Primary_Key(*MainTable)) {
        Publish_Error(u"Cannot save records without Primary Key", MainTable);
        return;
    }
    // Sub-tables take their key from row 0 of the main table, so two or more main rows are
    // refused.
    if (!SubTables.empty() && MainTable->RowCount() >= 2) {
        Publish_Error(u"Cannot Save more then one Primary Record at once", MainTable);
        return;
    }
    // A record without data is removed rather than stored empty.
    if (!schema_table.StoreOnBigFile && MainTable->Empty(0)) {
        // The delete uses attribute N whatever Attrib was, and the sub-tables are not touched.
        Delete(MainTable, u"N");
        return;
    }
    // Private tables send only selected fields, under the "Update Selected Fields" command and
    // followed by their Select.
    if (!Add_Request(private_table ? u"Update Selected Fields" : u"Save", MainTable, Attrib))
        return;
    if (private_table)
        Add_Select(*MainTable);
    if (!Add_Data(*MainTable))
        return;
    Close_Request();
    // Each sub-table becomes its own request in the same batch, queued after the main record's
    // request.
    Save_Sub_Tables(*MainTable, SubTables, Attrib);
}

// Each sub-record carries the main record's key in its first column.
void TqDB_Client::Save_Sub_Tables(TqTable& MainTable, const std::vector<TqTable*>& SubTables,
                                  const std::u16string& Attrib)
{
    // The main table's key kind decides whether row 0's key is copied as text or as a number into
    // each sub-table's first field. Null sub-tables and those without columns are skipped.
    // Sub-tables are saved without sub-tables of their own, so nesting stops at one level.
    const bool string_key = Has_String_Key(MainTable);
    for (TqTable* sub : SubTables) {
        if (!sub || sub->ColCount() == 0)
            continue;
        const std::u16string key_field = sub->Field_Name_By_Index(0);
        if (string_key)
            sub->Set_Column_Value(key_field, MainTable.GetCell(0, 0));
        else
            sub->Set_Column_Value(key_field, MainTable.GetRCell(0, 0));
        Save(sub, {}, Attrib);
    }
}

// Sends all rows as data. Private tables are refused, and every row must carry a key.
void TqDB_Client::Append_Blindly(TqTable* HTable, const std::u16string& Attrib)
{
    if (!Request_Allowed() || !Check_Writable() || !Check_Table(HTable, u"Cannot append records without Table Name"))
        return;
    if (Is_Private_Table(*HTable)) {
        Publish_Error(u"Append Blindly procedure cannot run on TqPrvTable", HTable);
        return;
    }
    if (!Rows_Have_Primary_Key(*HTable)) {
        Publish_Error(u"Cannot append records without a Primary Key", HTable);
        return;
    }
    if (Add_Request(u"Append Blindly", HTable, Attrib) && Add_Data(*HTable))
        Close_Request();
}

void TqDB_Client::Delete(TqTable* HTable, const std::u16string& Attrib)
{
    if (!Request_Allowed() || !Check_Writable() || !Check_Table(HTable, u"Cannot delete records without Table Name"))
        return;
    // Only row 0 is deleted, and a false Boolean reading of its key cell counts as no key.
    if (!HTable->GetBCell(0, 0)) {
        Publish_Error(u"Cannot delete records without Primary Key", HTable);
        return;
    }
    if (!Add_Request(u"Delete", HTable, Attrib))
        return;
    // A text key goes as PsKey, and a numeric key goes as the raw Extended bytes under PeKey.
    if (Has_String_Key(*HTable)) {
        Add_Element("PsKey", HTable->GetCell(0, 0));
    } else {
        uint8_t key[Extended_Size];
        Extended_To_Bytes(HTable->GetRCell(0, 0), key);
        Push_Buffer("PeKey", key, Extended_Size);
    }
    Close_Request();
}

// This request has no table. The list text goes as PsKey, and the parsed answer fills
// Last_Online_Users_List.
void TqDB_Client::Get_Online_Users_List(const std::u16string& UsersList)
{
    if (!Request_Allowed() || !Add_Request(u"Get Online Users List", nullptr, u""))
        return;
    Add_Element("PsKey", UsersList);
    Close_Request();
}

// Queries and conditions -----------------------------------------------------------------------

void TqDB_Client::Query(TqTable* HTable, bool Clear_On_Init, const std::u16string& Remember_Nickname,
                        const std::u16string& Attrib)
{
    // Only one query or move statement may be open at a time.
    if (!Request_Allowed() || Safe_Query_Statment_Open ||
        !Check_Table(HTable, u"Cannot query records without Table Name"))
        return;
    const std::u16string nickname = Identifier_Text(Remember_Nickname);
    // A nickname that Identifier_Text reduces to 3 characters or fewer is refused. An empty
    // nickname means the result is not remembered.
    if (!Remember_Nickname.empty() && nickname.size() < 4) {
        Publish_Error(u"Cannot Remember query result without a Legal Nickname (\"" + Remember_Nickname + u"\")",
                      HTable);
        return;
    }
    if (Clear_On_Init)
        HTable->Clear();
    if (!Add_Request(u"Query", HTable, Attrib))
        return;
    if (!Remember_Nickname.empty())
        Add_Element("Remember_Nickname", nickname);
    if (Is_Private_Table(*HTable))
        Add_Select(*HTable);
    // The Request and Wheres_Group elements stay open, and Where calls add to them until
    // Close_Query closes both; Execute also calls Close_Query.
    Open_Element("Wheres_Group");
    Where_Last_Table_Pointer = HTable->Table();
    Where_Condition_On_This_Query_Flag = false;
    Safe_Query_Statment_Open = true;
}

// Works like Query, but the table is found by name and no table object is attached, so the
// response fills nothing. The two attributes ride as arguments of onTable.
void TqDB_Client::Move_Records_By_Query(const std::u16string& TableName, char16_t FromAttrib, char16_t ToAttrib)
{
    if (!Request_Allowed() || Safe_Query_Statment_Open)
        return;
    TqScmTable* schema_table = TqScm::Application()->FindTable(TableName);
    if (!schema_table) {
        Publish_Error(u"Cannot move records without Table Name (" + TableName + u")");
        return;
    }
    if (!Legal_Attribute(FromAttrib, false) || !Legal_Attribute(ToAttrib, true)) {
        Publish_Error(u"Cannot move records without declaring legal attributes (" + TableName + u")");
        return;
    }
    if (!Add_Request(u"Move Records by Query", nullptr, u""))
        return;
    Add_Element("onTable", TableName,
                {{"FromAttrib", std::u16string(1, FromAttrib)}, {"ToAttrib", std::u16string(1, ToAttrib)}});
    Open_Element("Wheres_Group");
    Where_Last_Table_Pointer = schema_table;
    Safe_Query_Statment_Open = true;
}

// An open same-value group takes another value when the field name matches exactly and the gate is
// the same.
bool TqDB_Client::Open_Group_Takes(const std::u16string& FieldName, Tqds_Logic LogicGate) const
{
    return Where_Last_Func_Type == Same_Value_Condition && Where_Last_FieldName == FieldName &&
           Where_Last_LogicGate == LogicGate;
}

// Consecutive calls for the same field and gate gather in one Where: Where_SameVal("City","A")
// then Where_SameVal("City","B") give one onField and two SameVal elements. This text variant
// needs a string field.
void TqDB_Client::Where_SameVal(const std::u16string& FieldName, const std::u16string& SameVal, Tqds_Logic LogicGate)
{
    if (!Request_Allowed() || !Safe_Query_Statment_Open || FieldName.empty())
        return;
    if (Open_Group_Takes(FieldName, LogicGate) || Start_Where(FieldName, Same_Value_Condition, true, LogicGate))
        Add_Element("SameVal", SameVal);
}

// The numeric variant needs a non-string field and sends the value as raw Extended bytes.
void TqDB_Client::Where_SameVal(const std::u16string& FieldName, Extended SameVal, Tqds_Logic LogicGate)
{
    if (!Request_Allowed() || !Safe_Query_Statment_Open || FieldName.empty())
        return;
    if (!Open_Group_Takes(FieldName, LogicGate) && !Start_Where(FieldName, Same_Value_Condition, false, LogicGate))
        return;
    uint8_t value[Extended_Size];
    Extended_To_Bytes(SameVal, value);
    Push_Buffer("SameVal", value, Extended_Size);
}

// Validates against the table that Query or Move recorded: the field must exist, and whether it is
// a string field must match Text_Value. A different field, kind or gate closes the previous Where,
// if any, and opens a new one. LogicGate is sent for any gate but AND and for spare fields, which
// also carry their Kind as Custom_Type.
bool TqDB_Client::Start_Where(const std::u16string& FieldName, uint8_t Func_Type, bool Text_Value,
                              Tqds_Logic LogicGate)
{
    if (Busy_Flag || !Where_Last_Table_Pointer)
        return false;
    const std::u16string& table_name = Where_Last_Table_Pointer->Name();
    const TqScmField* field = Where_Last_Table_Pointer->FindField(FieldName);
    if (!field) {
        Publish_Error(u"Cannot add Where statement because the Field \"" + FieldName + u"\" doesn't exists on table \"" +
                      table_name + u"\"");
        return false;
    }
    if (field->IS_String_Field() != Text_Value) {
        Publish_Error(u"Cannot add Where statement because the Field \"" + FieldName + u"\" / \"" + table_name +
                      u"\" doesn't match String/Binary type.");
        return false;
    }
    const bool same_group = Same_Text(Where_Last_FieldName, FieldName) && Where_Last_Func_Type == Func_Type &&
                            Where_Last_LogicGate == LogicGate;
    if (!same_group) {
        if (!Where_Last_FieldName.empty())
            Close_Element("");
        Open_Element("Where");
        std::vector<TqXML_Argument> arguments;
        if (LogicGate != qe_AND || field->SpareField)
            arguments.push_back({"LogicGate", Gate_Text(LogicGate)});
        if (field->SpareField)
            arguments.push_back({"Custom_Type", Integer_Text(field->Kind)});
        Add_Element("onField", FieldName, arguments);
        Where_Last_FieldName = FieldName;
        Where_Last_Func_Type = Func_Type;
        Where_Last_LogicGate = LogicGate;
    }
    Where_Condition_On_This_Query_Flag = true;
    return true;
}

// Closes the last Where, then Wheres_Group, then the Request, and clears the condition state so
// that another query can open. With no open statement it does nothing.
void TqDB_Client::Close_Query()
{
    if (!Safe_Query_Statment_Open)
        return;
    if (!Where_Last_FieldName.empty())
        Close_Element("");
    Close_Element("Wheres_Group");
    Close_Request();
    Clear_Condition_State();
}
