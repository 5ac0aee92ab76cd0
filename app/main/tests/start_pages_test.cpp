/*
 * Tests which root widget the entry routine hands over for a given configuration, and how the
 * error page behaves. The first two tests run the routine to its end against a FakeEngine and then
 * inspect the root it kept; the third builds its page directly. They share the process-wide
 * clipboard, palette and style sheet, so a test that depends on one of these sets it first or
 * restores it afterwards.
 */
#include "core/theme/theme_controller.h"
#include "engine/app_context.h"
#include "engine/binary_messenger.h"
#include "main/app_config.h"
#include "main/backend_error_page.h"
#include "main/entry_routine.h"
#include "main/setup_required_app.h"
#include "main/starting_page.h"
#include "platform/preferences_store.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;

namespace {

// An engine context that keeps the root widget the application hands over.
struct FakeEngine {
    // Declared first because context is built from it; members go in reverse order, so it also
    // outlives the context and the root.
    engine::BinaryMessenger messenger;
    std::unique_ptr<QWidget> root;
    // The callback captures this, so a FakeEngine must stay where it was made. A second widget
    // handed over would delete the first.
    engine::AppContext context{messenger, QString(),
                               {[this](QWidget* widget) { root.reset(widget); }, [] {}}};
};

TEST(StartPagesTest, UnconfiguredBuildShowsOnlyTheSetupPage) {
    FakeEngine engine;
    QCoro::waitFor(EntryRoutine::run(engine.context, AppConfig(QStringLiteral("https://abc.supabase.co"), QString())));

    auto* page = qobject_cast<SetupRequiredApp*>(engine.root.get());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(engine.context.lifetime()->children().isEmpty()) << "nothing else may start";
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("missingSettings"))->text(), QStringLiteral("Not set: ZELMO_SUPABASE_KEY"));

    // A known other text first, so the comparison after the click can't pass on what the clipboard
    // already held.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    page->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), SetupRequiredApp::buildCommand());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("buildCommand"))->text(), SetupRequiredApp::buildCommand());

    // Rendered for a person to look at.
    page->resize(1280, 720);
    ASSERT_FALSE(QFontInfo(page->font()).family().isEmpty());
    // Saving an image doesn't create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(ZELMO_ARTIFACT_DIR));
    EXPECT_TRUE(page->grab().save(QStringLiteral(ZELMO_ARTIFACT_DIR "/setup-required-offscreen.png")));
}

TEST(StartPagesTest, ConfiguredBuildAppliesTheStoredThemeAndShowsTheApplication) {
    // Set before the first store is made, so that standard locations looked up from here on are
    // the test ones.
    QStandardPaths::setTestModeEnabled(true);
    // Must be stored before the routine runs, since the palette checked below is expected to come
    // from it.
    PreferencesStore().setString(QString::fromLatin1(ThemeController::kPreferenceKey), QStringLiteral("dark"));

    FakeEngine engine;
    QCoro::waitFor(EntryRoutine::run(engine.context, AppConfig(QStringLiteral("https://abc.supabase.co"), QStringLiteral("key"))));
    EXPECT_NE(qobject_cast<StartingPage*>(engine.root.get()), nullptr);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::dark().colors().background);

    // The preference, style sheet and palette outlast this test; left alone, the dark theme would
    // reach later tests in the same process.
    PreferencesStore().remove(QString::fromLatin1(ThemeController::kPreferenceKey));
    qApp->setStyleSheet(QString());
    qApp->setPalette(QPalette());
}

TEST(StartPagesTest, BackendErrorPageShowsTheReasonAndOffersARetry) {
    BackendErrorPage page(QStringLiteral("Could not reach https://abc.supabase.co"));
    // The spy counts only signals emitted after it is connected, so it comes before the click.
    QSignalSpy retries(&page, &BackendErrorPage::retryRequested);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("reason"))->text(), QStringLiteral("Could not reach https://abc.supabase.co"));
    EXPECT_EQ(page.retryButton()->text(), QStringLiteral("Try again"));
    page.retryButton()->click();
    EXPECT_EQ(retries.count(), 1);
}

}  // namespace
