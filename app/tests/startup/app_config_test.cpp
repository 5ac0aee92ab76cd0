/*
 * Checks that the configuration names its missing settings, URL before key, and counts as
 * configured exactly when that list is empty.
 */
#include "main/app_config.h"

#include <gtest/gtest.h>

namespace {

TEST(AppConfigTest, ListsExactlyTheEmptySettings) {
    const struct {
        const char* url;
        const char* key;
        const char* missing;
    } cases[] = {
        {"", "", "ZELMO_SUPABASE_URL, ZELMO_SUPABASE_KEY"},
        {"https://abc.supabase.co", "", "ZELMO_SUPABASE_KEY"},
        {"", "sb_publishable_x", "ZELMO_SUPABASE_URL"},
        {"  ", "sb_publishable_x", "ZELMO_SUPABASE_URL"},
        {"https://abc.supabase.co", "sb_publishable_x", ""},
    };
    for (const auto& c : cases) {
        const zelmo::AppConfig config(QString::fromUtf8(c.url), QString::fromUtf8(c.key));
        EXPECT_EQ(config.missingConfigMessage(), QString::fromUtf8(c.missing)) << c.url << "|" << c.key;
        EXPECT_EQ(config.isConfigured(), QString::fromUtf8(c.missing).isEmpty());
    }
}

}  // namespace
