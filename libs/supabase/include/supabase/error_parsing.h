#pragma once

#include "supabase/errors.h"
#include "supabase/http_response.h"

namespace zelmo::supabase {

// Turn a failed reply of each service into its typed error. The body is read the way each service
// writes it; anything unreadable still yields an error carrying the HTTP status.

PostgrestError postgrestErrorFrom(const HttpResponse& response);

// Reads all three generations of auth error bodies.
AuthError authErrorFrom(const HttpResponse& response);

// Branches on the body's statusCode (string or number), never on the HTTP status alone.
StorageError storageErrorFrom(const HttpResponse& response);

// The body parsed by content type: JSON, text, or null when empty.
Json parseBodyByContentType(const HttpResponse& response);

// The relay in front of edge functions failed (whatever the status says).
bool isRelayError(const HttpResponse& response);
FunctionError functionErrorFrom(const HttpResponse& response);

}  // namespace zelmo::supabase
