#pragma once

#include "../../../libs/supabase/tests/fake_transport.h"

#include "supabase/supabase_client.h"

#include <QUrl>

#include <memory>

namespace zelmo::test {

// A backend client whose requests a test answers: `reply` (status and body) for every call.
struct PayrollTestClient {
    PayrollTestClient()
        : transport(std::make_shared<supabase::test::FakeTransport>()),
          client(QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
                 supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}) {
        transport->handler = [this](const supabase::HttpRequest&) { return supabase::test::jsonReply(status, reply); };
    }

    std::shared_ptr<supabase::test::FakeTransport> transport;
    supabase::SupabaseClient client;
    int status = 200;
    Json reply = Json::object();
};

}  // namespace zelmo::test
