#pragma once

#include "supabase/http_request.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zelmo::supabase::test {

// The requests a fake transport sent to one path, oldest first. Read from a temporary list (the
// usual `transport->sentTo(path).front()`), front() and back() hand out copies, so a reference bound
// to one stays valid; an empty list throws instead of reading past its end.
class SentRequests {
public:
    explicit SentRequests(std::vector<HttpRequest> requests) : m_requests(std::move(requests)) {}

    std::size_t size() const { return m_requests.size(); }

    const HttpRequest& front() const& { return m_requests.at(0); }
    HttpRequest front() && { return std::move(m_requests.at(0)); }
    const HttpRequest& back() const& { return m_requests.at(m_requests.size() - 1); }
    HttpRequest back() && { return std::move(m_requests.at(m_requests.size() - 1)); }

private:
    std::vector<HttpRequest> m_requests;
};

}  // namespace zelmo::supabase::test
