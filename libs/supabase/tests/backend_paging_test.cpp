#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "supabase/errors.h"

#include <set>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

class BackendPagingTest : public zelmo::testing::BackendTest {};

// 1,050 conversations under one fresh "our number": more than the server's 1,000-row cap.
TEST_F(BackendPagingTest, CountsAndRangesReachEveryRowPastTheCap) {
    auto admin = signedIn("super_admin");
    const QString ours = QStringLiteral("+1999") + uniqueTag().right(7);
    // Conversations are the server's to write.
    BackendDatabase::query("insert into public.sms_threads (our_number, contact_number) "
                           "select $1, '+1555' || lpad(i::text, 7, '0') from generate_series(0, 1049) i",
                           {ours});
    const auto threads = [&] { return std::move(admin->from("sms_threads").select("contact_number").eq("our_number", ours)); };

    EXPECT_EQ(await(threads().count()), 1050);
    EXPECT_EQ(await(threads().execute()).size(), 1000u);  // the cap, silently
    std::set<std::string> seen;
    for (int from = 0; from < 1050; from += 500) {
        const CountedRows page = await(threads().order("contact_number", Order{true}).range(from, from + 499).executeWithCount());
        EXPECT_EQ(page.total, 1050);
        for (const Json& row : page.rows) {
            seen.insert(row["contact_number"].get<std::string>());
        }
    }
    EXPECT_EQ(seen.size(), 1050u);

    // No match counts zero; the agent's policies shape the count as they shape the rows.
    EXPECT_EQ(await(threads().eq("contact_number", "none").count()), 0);
    EXPECT_EQ(await(signedIn("agent")->from("sms_threads").eq("our_number", ours).count()), 0);
    // A page past the end is the server's refusal, not an empty success.
    EXPECT_THROW(await(threads().range(2000, 2009).executeWithCount()), PostgrestError);

    BackendDatabase::query("delete from public.sms_threads where our_number = $1", {ours});
}

}  // namespace
}  // namespace zelmo::supabase
