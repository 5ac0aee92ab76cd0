/*
 * Tests the two pages that can appear in place of the application: the setup page for a build
 * without its settings, and the error page for a backend that didn't start. The first is reached
 * through `EntryRoutine::run` and picked up from the fake engine's root; the second is built
 * directly.
 */
#include "fake_engine.h"
#include "main/app_config.h"
#include "main/backend_error_page.h"
#include "main/entry_routine.h"
#include "main/setup_required_app.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

TEST(StartPagesTest, UnconfiguredBuildShowsOnlyTheSetupPage) {
    test::FakeEngine engine;
    QCoro::waitFor(EntryRoutine::run(engine.context, AppConfig(QStringLiteral("https://abc.supabase.co"), QString())));

    auto* page = qobject_cast<SetupRequiredApp*>(engine.root.get());
    ASSERT_NE(page, nullptr);
    // Objects started for the application's lifetime would be children of this one.
    EXPECT_TRUE(engine.context.lifetime()->children().isEmpty()) << "nothing else may start";
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("missingSettings"))->text(), QStringLiteral("Not set: ZELMO_SUPABASE_KEY"));

    // Replaces whatever the clipboard held, so the check below can't pass on leftover text.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    page->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), SetupRequiredApp::buildCommand());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("buildCommand"))->text(), SetupRequiredApp::buildCommand());

    // Rendered for a person to look at.
    page->resize(1280, 720);
    ASSERT_FALSE(QFontInfo(page->font()).family().isEmpty());
    // `save` doesn't create missing folders, so the path has to exist first.
    QDir().mkpath(QStringLiteral(ZELMO_ARTIFACT_DIR));
    EXPECT_TRUE(page->grab().save(QStringLiteral(ZELMO_ARTIFACT_DIR "/setup-required-offscreen.png")));
}

TEST(StartPagesTest, BackendErrorPageShowsTheReasonAndOffersARetry) {
    BackendErrorPage page(QStringLiteral("Could not reach https://abc.supabase.co"));
    QSignalSpy retries(&page, &BackendErrorPage::retryRequested);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("reason"))->text(), QStringLiteral("Could not reach https://abc.supabase.co"));
    EXPECT_EQ(page.retryButton()->text(), QStringLiteral("Try again"));
    page.retryButton()->click();
    EXPECT_EQ(retries.count(), 1);
}

}  // namespace
