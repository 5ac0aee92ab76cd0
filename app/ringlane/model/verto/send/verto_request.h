#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::ringlane {

// A JSON-RPC request the client originates. Each message supplies its method and parameter object;
// the envelope ("id", "jsonrpc", "method", "params") and a fresh UUID v4 id come from here.
class VertoRequest {
public:
    virtual ~VertoRequest() = default;

    const QString& id() const { return m_id; }
    virtual Json toJson() const;
    QString encode() const;

    // The "User-Agent" tag of login, invite, answer and attach.
    static QString clientTag();
    static QString sdkVersion();

protected:
    virtual QString method() const = 0;
    virtual Json params() const = 0;

private:
    QString m_id = newId();

    static QString newId();
};

}  // namespace zelmo::ringlane
