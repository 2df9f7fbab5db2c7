#pragma once
// Request documents as the server client writes them, for tests that speak the protocol without
// the client: the batch header, Request containers with their elements, table rows as a row stream
// and condition blocks. Sealed() gives the payload of a request frame (compressed, enciphered).

#include "client/TqXML_Processor.h"
#include "server/storage/TqServer_Row.h"

#include <string>
#include <vector>

class Request_Writer : public TqXML_Processor {
public:
    explicit Request_Writer(const std::u16string& user = u"tester");

    // Opens a request: Index, Command and, with a table, onTable (with Storage_Attrib when given).
    void Request(const std::u16string& command, const std::u16string& table = {}, const std::u16string& attrib = {});
    void Text(const std::string& tag, const std::u16string& text);
    void Number(const std::string& tag, Extended value);
    void Select(const std::vector<std::u16string>& fields);
    // Rows of the named fields of the request's table (all its fields when none are named).
    void Rows(const std::u16string& table, const std::vector<TqServer_Row>& rows,
              const std::vector<std::u16string>& fields = {});
    // A condition block: groups of (field, gate, values); texts or numbers.
    void Open_Wheres();
    void Where(const std::u16string& field, const std::string& gate, const std::vector<std::u16string>& texts);
    void Where(const std::u16string& field, const std::string& gate, const std::vector<Extended>& numbers,
               int custom_type = -1);
    void Close_Wheres();
    void End_Request();

    // The document as it stands, and sealed for the wire with a key.
    std::string Document() const;
    std::string Sealed(const std::u16string& key);

private:
    void Close_Where();

    int index_ = 0;
    bool where_open_ = false;
};

// A numeric value's 10-byte image.
std::string Extended_Bytes(Extended value);
