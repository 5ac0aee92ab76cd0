#pragma once

#include "fake_transport.h"

#include <QString>

namespace zelmo::test {

// A backend with a working day's worth of rows, as the demo stack has them: agents, contacts with
// long names, bookings in every stage, audit entries with before and after values, a text
// conversation, templates and settings. Every other table is empty, every function answers an empty object, and writes succeed.
class DemoBackend {
public:
    static constexpr const char* kOwnId = "u-sam";
    // The number assigned to the signed-in user.
    static constexpr const char* kOwnNumber = "+16465550107";

    static supabase::HttpResponse answer(const supabase::HttpRequest& request);
    // The answer to a read of `rows`: all of them, or the first alone when one row is asked for.
    static supabase::HttpResponse reply(const supabase::HttpRequest& request, const Json& rows);
    // The rows of `table`.
    static Json rows(const QString& table);
};

}  // namespace zelmo::test
