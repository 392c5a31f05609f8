// backend.cpp -- looking up the table of back ends, whichever build defines its rows
#include "platform/host/backend.h"

const host_backend* host_backend_named(std::string_view name)
{
    for (const host_backend* const* b = host_backends; *b; b++)
        if (name == (*b)->name)
            return *b;
    return nullptr;
}

std::string host_backend_names()
{
    std::string names;
    for (const host_backend* const* b = host_backends; *b; b++)
        names += std::string(b == host_backends ? "" : b[1] ? ", " : " or ") + (*b)->name;
    return names;
}
