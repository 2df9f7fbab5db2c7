#pragma once
// Record documents as the scripted peer sees them: a request parsed back into its elements, and the
// response documents and frames the peer sends, built with the system's own codec, compression and
// cipher.

#include "client/TqXML_Processor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Peer_Element {
    enum Kind_Type { Open, Close, Text_Element, Binary };
    Kind_Type Kind = Text_Element;
    int Level = 0;
    std::string Tag;
    std::u16string Text;
    std::vector<TqXML_Argument> Arguments;  // the attributes present, in order
    std::string Bytes;                      // a binary element's content
};

struct Peer_Document {
    bool Parsed = false;
    std::string Bytes;
    std::vector<Peer_Element> Elements;

    // Text and binary elements of that tag, in document order.
    std::vector<const Peer_Element*> Find(const std::string& tag) const;
    std::vector<std::u16string> Texts(const std::string& tag) const;
    // The value of an attribute of the first element of that tag; empty when absent.
    std::u16string Argument(const std::string& tag, const std::string& name) const;
    // One line per element, for comparing the structure of a document at a glance.
    std::string Outline() const;
};

Peer_Document Parse_Peer_Document(const std::string& bytes);

// A response document written with the codec: the declaration, then whatever body writes.
std::string Build_Document(const std::function<void(TqXML_Processor&)>& body);
// The compressed and enciphered payload of a document, and its "ORV!" frame.
std::string Response_Payload(const std::string& document, const std::u16string& key);
std::string Response_Frame(const std::string& document, const std::u16string& key);
// A server-to-client message frame; a wrong checksum when asked.
std::string Message_Frame(const std::string& content, uint8_t type, const std::u16string& key,
                          bool wrong_checksum = false);
