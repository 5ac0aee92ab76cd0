#pragma once

#include "http/async_http_service.h"

namespace zelmo::gateway {

// /rest/v1: reads of tables and views go to `reads`, writes and rpc to `writes` (two RestPools), so
// a slow write holds up no read, and reads never wait behind writes.
class RestRouter final : public AsyncHttpService {
public:
    RestRouter(AsyncHttpService& reads, AsyncHttpService& writes) : m_reads(reads), m_writes(writes) {}

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    AsyncHttpService& m_reads;
    AsyncHttpService& m_writes;
};

}  // namespace zelmo::gateway
