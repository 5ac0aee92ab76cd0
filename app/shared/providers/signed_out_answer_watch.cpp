/*
 * Passes each request to the inner transport and inspects the answer on its way back to the
 * caller, who receives it either way. An answer ends the session when it is a failed
 * authentication call, comes from neither a logout nor a password sign-in, and carries one of the
 * listed codes.
 */
#include "shared/providers/signed_out_answer_watch.h"

#include "shared/providers/signed_out_answers.h"

#include "supabase/error_parsing.h"
#include "supabase/errors.h"

#include <QSet>
#include <QUrlQuery>

namespace zelmo {
namespace {

// The error codes with which the authentication service refuses a session that has ended.
const QSet<QString>& endedSessionCodes() {
    static const QSet<QString> codes{QStringLiteral("session_not_found"), QStringLiteral("session_expired"),
                                     QStringLiteral("refresh_token_not_found"),
                                     QStringLiteral("refresh_token_already_used"), QStringLiteral("user_banned")};
    return codes;
}

}  // namespace

SignedOutAnswerWatch::SignedOutAnswerWatch(std::shared_ptr<supabase::HttpTransport> inner, SignedOutAnswers& answers)
    : m_inner(std::move(inner)), m_answers(answers) {}

QCoro::Task<supabase::HttpResponse> SignedOutAnswerWatch::send(supabase::HttpRequest request) {
    // Copied before the request is moved away, since the check after the await still needs it.
    const QUrl url = request.url;
    supabase::HttpResponse response = co_await m_inner->send(std::move(request));
    if (endsSession(url, response)) {
        m_answers.report();
    }
    co_return response;
}

bool SignedOutAnswerWatch::endsSession(const QUrl& url, const supabase::HttpResponse& response) {
    const QString path = url.path();
    if (response.ok() || !path.contains(QLatin1String("/auth/v1/")) || path.endsWith(QLatin1String("/logout"))) {
        return false;
    }
    // Sign-in and refresh differ in the query: grant_type=password stops here, while
    // grant_type=refresh_token goes on to the code check.
    if (QUrlQuery(url).queryItemValue(QStringLiteral("grant_type")) == QLatin1String("password")) {
        return false;
    }
    // A refusal without a code, or with one not listed, reports nothing.
    const std::optional<QString> code = supabase::authErrorFrom(response).code();
    return code && endedSessionCodes().contains(*code);
}

}  // namespace zelmo
