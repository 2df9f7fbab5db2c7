#pragma once
// A logged-in connection as the login registry and the message relay see it.

#include <memory>
#include <string>

class TqLogin_Member {
public:
    virtual ~TqLogin_Member() = default;

    virtual const std::u16string& Folder() const = 0;
    virtual const std::u16string& User() const = 0;
    virtual const std::u16string& Session_Key() const = 0;
    // Queues a complete frame for the member's connection; never blocks.
    virtual void Deliver(std::shared_ptr<const std::string> frame) = 0;
};
