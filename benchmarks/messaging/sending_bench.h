#pragma once

#include "bench_figures.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmo::supabase {
class SupabaseClient;
}

namespace zelmo::bench {

class OwnerSql;

// Sending through the local gateway as the admin: "send-sms" to fresh numbers, handed to the
// telephony stand-in; and the confirmation e-mail of a booking whose category's template carries a
// 5 MB file (put there by the super admin, who keeps the templates' files), delivered to the mail
// capture server. What the run adds (conversations, messages, the
// category with its template, file and booking, the mail log) is removed after it.
class SendingBench {
public:
    explicit SendingBench(OwnerSql& sql);
    ~SendingBench();
    SendingBench(const SendingBench&) = delete;
    SendingBench& operator=(const SendingBench&) = delete;

    void sms(BenchFigures& figures);
    void email(BenchFigures& figures);

private:
    OwnerSql& m_sql;
    std::unique_ptr<supabase::SupabaseClient> m_admin;
    std::unique_ptr<supabase::SupabaseClient> m_superAdmin;
    QStringList m_numbers;
    std::optional<QString> m_category;
    std::optional<QString> m_template;
    std::optional<QString> m_booking;
};

}  // namespace zelmo::bench
