#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::ringlane {

// A JSON-RPC response to a server request: "jsonrpc", the request's own id unchanged, "result".
class VertoReply {
public:
    explicit VertoReply(Json requestId) : m_requestId(std::move(requestId)) {}
    virtual ~VertoReply() = default;

    Json toJson() const;
    QString encode() const;

protected:
    virtual Json result() const = 0;

private:
    Json m_requestId;
};

}  // namespace zelmo::ringlane
