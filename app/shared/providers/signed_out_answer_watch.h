#pragma once

#include "supabase/http_transport.h"

#include <QUrl>

#include <memory>

namespace zelmo {

class SignedOutAnswers;

// Sends the backend client's requests through `inner` and reports to `answers` every answer that
// says the held session is over: an authentication call refused because the refresh token or the
// session no longer exists, or because the account was deactivated meanwhile. A sign-out's own refusal
// is not one (that session is being ended anyway), nor a refused sign-in (no session is held by it).
class SignedOutAnswerWatch final : public supabase::HttpTransport {
public:
    SignedOutAnswerWatch(std::shared_ptr<supabase::HttpTransport> inner, SignedOutAnswers& answers);

    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override;

    // Whether `response`, the answer to a request for `url`, says so.
    static bool endsSession(const QUrl& url, const supabase::HttpResponse& response);

private:
    std::shared_ptr<supabase::HttpTransport> m_inner;
    SignedOutAnswers& m_answers;
};

}  // namespace zelmo
