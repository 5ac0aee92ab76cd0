/*
 * Checks how a theme is picked, remembered, drawn and faded in. The fixture gives a test its own
 * preferences file, from which controllers start and to which they write their choice, while the
 * fade tests run on a hand-driven clock instead. Several tests apply a theme to the one
 * QApplication, whose palette and style sheet outlive them, so they finish on the light theme or
 * on a cleared palette. Colour checks read back what Qt resolved for a palette, a label or a
 * grabbed window.
 */
#include "core/theme/app_theme.h"
#include "core/theme/chart_palette.h"
#include "core/theme/contrast.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_controller.h"
#include "core/theme/theme_transition.h"
#include "base/manual_clock.h"
#include "platform/preferences_store.h"
#include "platform/system_color_scheme.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace zelmo;

namespace {

// GoogleTest builds a new fixture object per test, so a mode stored by one test can't be found by
// another.
class ThemeTest : public ::testing::Test {
protected:
    // A null string writes nothing, which leaves the key absent as on a first start. An empty but
    // non-null string would be stored as a value.
    PreferencesStore store(const QString& stored = {}) {
        PreferencesStore preferences(file);
        if (!stored.isNull()) {
            preferences.setString(QString::fromLatin1(ThemeController::kPreferenceKey), stored);
        }
        return preferences;
    }
    // Reads through a second store on the same path, not through the one the controller holds. A
    // missing key gives a null string.
    QString storedMode() const {
        return PreferencesStore(file).string(QString::fromLatin1(ThemeController::kPreferenceKey)).value_or(QString());
    }

    // Must be declared before `file`, whose initialiser calls root.filePath(): members are
    // initialised in declaration order.
    QTemporaryDir root;
    QString file = root.filePath(QStringLiteral("prefs.ini"));
};

TEST_F(ThemeTest, StoredModeDecidesTheStartAndToggleStoresTheChoice) {
    // Nothing stored and the unknown name "drak" both start in Light. The system reader in this
    // test answers false, so System shows the light look and its toggle lands on Dark.
    const struct {
        QString stored;
        ThemeMode start;
        ThemeMode afterToggle;
    } cases[] = {
        {QString(), ThemeMode::Light, ThemeMode::Dark},
        {QStringLiteral("dark"), ThemeMode::Dark, ThemeMode::Light},
        {QStringLiteral("system"), ThemeMode::System, ThemeMode::Dark},
        {QStringLiteral("drak"), ThemeMode::Light, ThemeMode::Dark},
    };
    for (const auto& c : cases) {
        // Makes a row independent of the one before. Without it, a row with nothing stored would
        // start from the mode an earlier toggle had saved, if it were moved down the table.
        QFile::remove(file);
        PreferencesStore preferences = store(c.stored);
        ThemeController controller(preferences, [] { return false; });
        EXPECT_EQ(controller.mode(), c.start) << c.stored.toStdString();
        controller.toggle();
        EXPECT_EQ(controller.mode(), c.afterToggle) << c.stored.toStdString();
        EXPECT_EQ(storedMode(), themeModeName(c.afterToggle));
    }
}

TEST_F(ThemeTest, SystemModeFollowsTheOperatingSystem) {
    PreferencesStore preferences = store(QStringLiteral("system"));
    bool systemDark = true;
    // The reader captures systemDark by reference, and nothing tells the controller that it
    // changed. The two expectations hold only if theme() reflects the reader's present answer and
    // not the one from the start.
    ThemeController controller(preferences, [&] { return systemDark; });
    EXPECT_TRUE(controller.theme().isDark());
    systemDark = false;
    EXPECT_FALSE(controller.theme().isDark());
}

TEST_F(ThemeTest, SystemModeFollowsASwitchOfTheOperatingSystemWhileRunning) {
    // No store is handed to this controller, so user-scope INI settings are led into the temporary
    // directory. It has to come first: setPath does not affect QSettings objects that already
    // exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path());
    bool systemDark = false;
    int reads = 0;
    // Swaps in a controller whose system reader is the test's own, so the test decides the answer
    // and counts how often it is asked.
    state::ProviderContainer container({state::overrideWith(themeModeProvider, [&] {
        return std::make_shared<ThemeModeController>([&] {
            ++reads;
            return systemDark;
        });
    })});
    // A state pairs the mode with the system's darkness, so a switch in system mode counts as a
    // change even though the mode stays System.
    std::vector<ThemeModeState> seen;
    auto watching = container.listen(themeModeProvider, [&](const ThemeModeState& state) { seen.push_back(state); });
    ThemeModeController& controller = container.notifier(themeModeProvider);
    controller.set(ThemeMode::System);
    ASSERT_EQ(seen.back(), (ThemeModeState{ThemeMode::System, false}));

    // The platform tells every window of one switch; the preference is read again once.
    QWidget first;
    QWidget second;
    // A top-level widget normally has no QWindow until it is shown, and the events below are sent
    // to windowHandle().
    first.show();
    second.show();
    // The new answer is in place before the events go out, since a handler may ask for it at once.
    // sendEvent delivers directly, and processEvents then runs whatever the handlers queued. Two
    // windows are told, yet the count below may rise by just one.
    const auto switchSystem = [&](bool dark) {
        systemDark = dark;
        QEvent themeChange(QEvent::ThemeChange);
        QCoreApplication::sendEvent(first.windowHandle(), &themeChange);
        QCoreApplication::sendEvent(second.windowHandle(), &themeChange);
        QCoreApplication::processEvents();
    };
    const int readsBefore = reads;
    switchSystem(true);
    EXPECT_EQ(reads - readsBefore, 1);
    EXPECT_EQ(seen.back(), (ThemeModeState{ThemeMode::System, true}));
    EXPECT_TRUE(controller.theme().isDark());
    EXPECT_TRUE(container.read(themeModeProvider) == ThemeMode::System) << "watchers still read the mode";

    // A chosen mode stays whatever the system does; back in system mode the latest choice shows.
    controller.set(ThemeMode::Light);
    // Both switches happen in light mode, so no new state may reach the watcher, although
    // systemDark goes to false and back to true.
    const std::size_t changes = seen.size();
    switchSystem(false);
    switchSystem(true);
    EXPECT_EQ(seen.size(), changes);
    EXPECT_FALSE(controller.theme().isDark());
    // Leaves Light through another fixed mode before returning to System, which then has to show
    // the last answer, true.
    controller.toggle();
    controller.set(ThemeMode::System);
    EXPECT_EQ(seen.back(), (ThemeModeState{ThemeMode::System, true}));
}

TEST_F(ThemeTest, ThePlatformPreferenceIsReadThroughTheApplicationsOwnPalette) {
    // A default-constructed palette drops what an earlier test applied, so the next line sees the
    // platform's own colours. The assertion then requires a light platform: with a dark one, the
    // dark theme below could not be told from the platform's answer.
    qApp->setPalette(QPalette());
    const bool platformDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    ASSERT_FALSE(platformDark) << "this platform's own palette is light";
    AppTheme::dark().applyTo(*qApp);
    // The application now wears the dark palette, so simply reading its window colour would answer
    // true. The probe has to look beneath it and afterwards leave the dark palette in place, as
    // the next line checks.
    EXPECT_EQ(SystemColorScheme::platformPrefersDark(), platformDark);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::dark().colors().background) << "the chosen palette is back";
    AppTheme::light().applyTo(*qApp);
    EXPECT_EQ(SystemColorScheme::platformPrefersDark(), platformDark);
    qApp->setStyleSheet(QString());
    qApp->setPalette(QPalette());
}

TEST_F(ThemeTest, AStoreThatCannotBeWrittenStillChangesTheMode) {
    // An ordinary file takes the place where the store's path needs a directory, so
    // blocker/prefs.ini can't be created on disk.
    QFile blocker(root.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    PreferencesStore unwritable(blocker.fileName() + QStringLiteral("/prefs.ini"));
    ThemeController controller(unwritable, [] { return false; });
    controller.set(ThemeMode::Dark);
    // The mode held in memory has to change even though the choice can't be saved.
    EXPECT_EQ(controller.mode(), ThemeMode::Dark);
    EXPECT_TRUE(controller.theme().isDark());
}

TEST_F(ThemeTest, ChartColoursFollowThePaletteInUse) {
    // The chart functions are handed a palette, so both looks are compared here without applying
    // either theme to the application. Series 0 shows the difference: 1D4ED8 on light, 3B82F6 on
    // dark.
    const QPalette light = AppTheme::light().palette();
    const QPalette dark = AppTheme::dark().palette();
    EXPECT_EQ(ChartPalette::series(light, 5), QColor(0xFFB45309));
    EXPECT_EQ(ChartPalette::series(light, 0), QColor(0xFF1D4ED8));
    EXPECT_EQ(ChartPalette::grid(light), QColor(0xFFE2E8F0));
    EXPECT_EQ(ChartPalette::grid(dark), QColor(0xFF2B3441));
    EXPECT_EQ(ChartPalette::series(dark, 0), QColor(0xFF3B82F6));
    EXPECT_EQ(ChartPalette::series(dark, 7), QColor(0xFFDB2777));
}

TEST_F(ThemeTest, ThemesCarryTheBrandPalette) {
    const struct {
        AppTheme theme;
        QColor primary, surface, background, text;
    } cases[] = {
        {AppTheme::light(), QColor(0xFF0F6CBD), QColor(0xFFFFFFFF), QColor(0xFFF3F5F8), QColor(0xFF172033)},
        {AppTheme::dark(), QColor(0xFF60A5FA), QColor(0xFF20242C), QColor(0xFF171A20), QColor(0xFFF2F4F8)},
    };
    for (const auto& c : cases) {
        const QPalette palette = c.theme.palette();
        EXPECT_EQ(palette.color(QPalette::Highlight), c.primary);
        EXPECT_EQ(palette.color(QPalette::Button), c.surface);
        EXPECT_EQ(palette.color(QPalette::Window), c.background);
        EXPECT_EQ(palette.color(QPalette::WindowText), c.text);
        // QColor::name() spells a colour as lower-case #rrggbb, for example #0f6cbd, and the
        // search is case-sensitive. The style sheet has to write the brand colour the same way.
        EXPECT_TRUE(c.theme.styleSheet().contains(c.primary.name())) << "buttons and focus use the brand colour";
        // This also means a style sheet can't use a percent sign for anything else, such as a
        // relative size.
        EXPECT_FALSE(c.theme.styleSheet().contains(QLatin1Char('%'))) << "every placeholder is filled";
    }
}

// Text reads at 4.5:1 on every surface it is drawn on, in both themes: the theme's own text roles,
// and each colour of the application as text (late callbacks in red, a warning, a muted line).
TEST_F(ThemeTest, EveryTextColourReadsOnTheThemesSurfaces) {
    const struct {
        const char* name;
        AppTheme theme;
    } themes[] = {{"light", AppTheme::light()}, {"dark", AppTheme::dark()}};
    for (const auto& [themeName, theme] : themes) {
        // Has to run before the inks are built: the AppColors calls take no theme, so they can
        // only answer for the one applied. For the same reason the ink table is rebuilt inside the
        // loop.
        theme.applyTo(*qApp);
        const AppTheme::Colors& c = theme.colors();
        const struct {
            const char* name;
            QColor ink;
        } inks[] = {
            {"text", c.text},
            {"muted text", c.mutedText},
            {"link", c.primary},
            {"error", AppColors::asText(c.error)},
            {"danger", AppColors::asText(AppColors::danger())},
            {"warning", AppColors::asText(AppColors::warning())},
            {"success", AppColors::asText(AppColors::success())},
            {"info", AppColors::asText(AppColors::info())},
            {"brand", AppColors::asText(AppColors::brand())},
            {"sms", AppColors::asText(AppColors::sms())},
            {"inactive", AppColors::asText(AppColors::inactive())},
            {"partner", AppColors::asText(ThemeColors::of(Tone::Partner))},
            {"calm", AppColors::asText(ThemeColors::of(Tone::Calm))},
            {"muted", AppColors::muted()},
        };
        // Fourteen inks on three surfaces in two themes make 84 checks. A new text colour belongs
        // in the table above to be covered.
        for (const auto& [surfaceName, surface] : {std::pair{"surface", c.surface}, std::pair{"background", c.background},
                                                   std::pair{"input", c.inputFill}}) {
            for (const auto& ink : inks) {
                EXPECT_GE(Contrast::ratio(ink.ink, surface), Contrast::kText)
                    << themeName << ": " << ink.name << " on " << surfaceName;
            }
        }
    }
    // The loop ends on dark. Light is needed for the next expectation and is also what later tests
    // should find.
    AppTheme::light().applyTo(*qApp);
    EXPECT_EQ(AppColors::asText(AppColors::danger()), AppColors::danger()) << "a colour that reads keeps its shade";
}

// Every role a widget can take is drawn by both themes' style sheets, and a role given to or taken from a
// widget already on screen shows at once.
TEST_F(ThemeTest, EveryStyleRoleIsDrawnAndShowsAtOnce) {
    int roles = 0;
    // Walks the roles by number until a selector comes out with an empty quoted name, so a new
    // role is covered without touching this test. It relies on the role values running from zero
    // without a gap.
    for (int n = 0; !StyleRoles::selector(StyleRole(n)).contains(QStringLiteral("\"\"")); ++n, ++roles) {
        for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
            EXPECT_TRUE(theme.styleSheet().contains(StyleRoles::selector(StyleRole(n)))) << n;
        }
    }
    // If the walk stopped at its first step, the checks inside it would pass without having looked
    // at a role.
    EXPECT_GT(roles, 0);
    const AppTheme theme = AppTheme::light();
    theme.applyTo(*qApp);
    QWidget page;
    auto* note = new QLabel(QStringLiteral("No recordings yet"), &page);
    page.show();
    // Reads the colour the style sheet resolved for the label. No events are processed between a
    // role change and this read, so the change must take effect within apply() or clear().
    const auto ink = [note] { return note->palette().color(QPalette::WindowText); };
    EXPECT_EQ(ink(), theme.colors().text);
    StyleRoles::apply(note, StyleRole::Muted);
    EXPECT_TRUE(StyleRoles::has(note, StyleRole::Muted));
    EXPECT_EQ(ink(), theme.colors().mutedText);
    StyleRoles::clear(note);
    EXPECT_EQ(ink(), theme.colors().text);
}

// A label coloured once reads on the theme shown now, and again after the theme changes under it.
TEST_F(ThemeTest, ColouredTextFollowsTheTheme) {
    QWidget card;
    auto* late = new QLabel(QStringLiteral("Was due 2h ago"), &card);
    // The card is never shown, so Qt would not polish the label by itself. Pending events run
    // first, then ensurePolished() applies the current style sheet before the colour is read.
    const auto shownInk = [late] {
        QCoreApplication::processEvents();
        late->ensurePolished();
        return late->palette().color(QPalette::WindowText);
    };
    AppTheme::dark().applyTo(*qApp);
    // The colour is set this once. The later theme changes have to adapt it from the same
    // original: lightened enough to read on dark, and back to the plain danger shade on light.
    Typography::setTextColor(late, AppColors::danger());
    const QColor darkSurface = AppTheme::dark().colors().surface;
    EXPECT_GE(Contrast::ratio(shownInk(), darkSurface), Contrast::kText);
    AppTheme::light().applyTo(*qApp);
    EXPECT_EQ(shownInk(), AppColors::danger());
    AppTheme::dark().applyTo(*qApp);
    EXPECT_GE(Contrast::ratio(shownInk(), darkSurface), Contrast::kText);
    AppTheme::light().applyTo(*qApp);
}

}  // namespace

namespace {

// grab() renders the window together with its child widgets, so a fade lying over the window is
// part of the colour returned.
QColor centreColour(QWidget& window) {
    const QImage shot = window.grab().toImage();
    return shot.pixelColor(shot.rect().center());
}

void paintBackground(QWidget& window, Qt::GlobalColor colour) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
}

}  // namespace

TEST(ThemeTransitionTest, FadesLinearlyFromTheOldLookOverTwoHundredMilliseconds) {
    ManualClock clock;
    QWidget window;
    window.setAutoFillBackground(true);
    paintBackground(window, Qt::red);
    window.resize(200, 120);
    window.show();
    // Lets the window finish showing in red before the fade starts, because a hidden window would
    // skip the fade.
    QApplication::processEvents();

    // The window is already blue underneath when run() returns, yet it still looks red: the old
    // look covers it fully until the clock moves.
    ThemeTransition::run(window, [&] { paintBackground(window, Qt::blue); }, clock);
    auto* transition = window.findChild<ThemeTransition*>();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(centreColour(window), QColor(Qt::red));

    // 96 of 200 ms leaves 1 - 96/200 = 0.52 of the old look. Red is then about 0.52 * 255 = 133
    // and blue about 122, both above the 100 asked for below.
    clock.advance(std::chrono::milliseconds(96));
    EXPECT_NEAR(transition->oldLookOpacity(), 0.52, 0.001);
    const QColor halfway = centreColour(window);
    EXPECT_GT(halfway.red(), 100);
    EXPECT_GT(halfway.blue(), 100);

    // 96 + 112 = 208 ms, just past the end of the fade.
    clock.advance(std::chrono::milliseconds(112));
    // processEvents() does not deliver deferred deletions, so they are sent explicitly before
    // looking for the transition again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<ThemeTransition*>(), nullptr);
    EXPECT_EQ(centreColour(window), QColor(Qt::blue));
}

TEST(ThemeTransitionTest, AHiddenWindowJustChanges) {
    ManualClock clock;
    QWidget window;
    bool applied = false;
    // The window was never shown, so the change has to run before run() returns, with no overlay
    // and no timer left on the clock.
    ThemeTransition::run(window, [&] { applied = true; }, clock);
    EXPECT_TRUE(applied);
    EXPECT_EQ(window.findChild<ThemeTransition*>(), nullptr);
    EXPECT_EQ(clock.pendingTimers(), 0);
}
