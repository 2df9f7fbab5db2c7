#include "server/storage/Server_Schema.h"

#include "data/App_Schema.h"
#include "data/TqScm.h"

const TqScm& Server_Schema()
{
    static const TqScm* schema = [] {
        // Lives for the whole process: tables made on worker threads bind to it at any time.
        auto* scm = new TqScm(nullptr);
        Define_App_Schema(*scm);
        return scm;
    }();
    return *schema;
}
