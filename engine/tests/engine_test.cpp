/*
 * Starts whole engines with a small application library and checks what each side receives. A test
 * builds a Project, hands it to a controller, usually through startEngine, and then calls the
 * application over "test/app". settle runs the event loop until the answer or the error is in, so
 * the calls read as if they were synchronous. Because a failed start still yields a controller,
 * the tests check engine() for null before they use its messenger.
 */
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/view_controller.h"
#include "engine_embedder.h"
#include "engine_testing/channel_outcome.h"
#include "testing/event_loop.h"

#include <QCborArray>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zelmo::engine;
using zelmo::engine::testing::settle;
using zelmo::testing::pumpUntil;

namespace {

// The stand-in library lies at "data/app.so" beside this test program.
Project testProject(QStringList arguments = {}) {
    Project project = Project::forDataFolder(QStringLiteral("data"));
    project.setEntryArguments(std::move(arguments));
    return project;
}

// Gives a controller even when the application cannot start; engine() on it is then null, so
// callers test that and not the returned pointer.
std::unique_ptr<ViewController> startEngine(Project project) {
    return std::make_unique<ViewController>(320, 200, std::make_unique<Engine>(std::move(project)));
}

TEST(EngineTest, LoadsTheLibraryBesideTheProgramAndPassesItsArguments) {
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());  // relative paths must not depend on the working directory

    // The four cover an option, a space, letters outside ASCII and an empty argument, which must
    // keep its place in the list.
    const QStringList arguments{QStringLiteral("--x"), QStringLiteral("a b"), QStringLiteral("Grüße"), QString()};
    auto controller = startEngine(testProject(arguments));
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave later tests in a temporary folder that is about to be removed.
    QDir::setCurrent(previous);
    ASSERT_NE(controller->engine(), nullptr);

    MethodChannel app(controller->engine()->platformMessenger(), QStringLiteral("test/app"));
    const auto outcome = settle(app.invokeMethod(QStringLiteral("arguments")));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value.toArray().toVariantList(), QVariantList(arguments.begin(), arguments.end()));
}

TEST(EngineTest, ApplicationAndPluginsTalkBothWays) {
    auto controller = startEngine(testProject());
    ASSERT_NE(controller->engine(), nullptr);
    MethodChannel platformSide(controller->engine()->platformMessenger(), QStringLiteral("test/platform"));
    // The application calls this handler while its own "askPlatform" call is still open, so both
    // directions are in use at once: 5 goes out, is passed on by the application, and returns as
    // ["echo", 5].
    platformSide.setMethodCallHandler([](const MethodCall& call) -> QCoro::Task<QCborValue> {
        co_return QCborArray{QStringLiteral("echo"), call.arguments};
    });
    MethodChannel app(controller->engine()->platformMessenger(), QStringLiteral("test/app"));

    const auto asked = settle(app.invokeMethod(QStringLiteral("askPlatform"), 5));
    ASSERT_TRUE(asked.ok()) << asked.errorCode().toStdString();
    EXPECT_EQ(asked.value, QCborValue(QCborArray{QStringLiteral("echo"), 5}));
    // The application throws a plain std::runtime_error here, not a ChannelError, and it must
    // still arrive as a channel error, under the general code "error".
    EXPECT_EQ(settle(app.invokeMethod(QStringLiteral("fail"))).errorCode(), QStringLiteral("error"));
    EXPECT_TRUE(settle(app.invokeMethod(QStringLiteral("nope"))).error->isNotImplemented());
}

// Runs every case through both the C++ classes and the C interface, which report failure
// differently: the first gives a controller without an engine, the second no controller at all.
TEST(EngineTest, AnApplicationThatCannotStartGivesNoController) {
    struct Case {
        const char* name;
        Project project;
    };
    Project badEntry = testProject();
    badEntry.setEntryPoint(QStringLiteral("no_such_entry"));
    const Case cases[] = {
        {"missing library", Project::forDataFolder(QStringLiteral("no-such-folder"))},
        {"missing entry point", badEntry},
        {"entry point refuses", testProject({QStringLiteral("--refuse-start")})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startEngine(c.project)->engine(), nullptr) << c.name;

        // The C interface's project handle is a pointer to a Project. Creating an engine does not
        // use the project up, so it is destroyed here, once per case.
        auto* project = reinterpret_cast<ZelmoProjectRef>(new Project(c.project));
        EXPECT_EQ(zelmo_view_controller_create(320, 200, zelmo_engine_create(project)), nullptr) << c.name;
        zelmo_project_destroy(project);
    }
}

TEST(EngineTest, RegistrarsKeepTheirOrderAndSeeTopLevelEventsFirstComeFirstServed) {
    Engine engine(testProject());
    PluginRegistrar& first = engine.registrarForPlugin(QStringLiteral("first"));
    PluginRegistrar& second = engine.registrarForPlugin(QStringLiteral("second"));
    engine.registrarForPlugin(QStringLiteral("third"));
    // Asking again for a known name must give the same registrar and add no entry. The comparison
    // also shows that the reference stayed valid while two more registrars were added.
    EXPECT_EQ(&engine.registrarForPlugin(QStringLiteral("first")), &first);
    EXPECT_EQ(engine.registeredPlugins(),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));

    QEvent close(QEvent::Close);
    QEvent show(QEvent::Show);
    // An empty optional means "not handled" and passes the event on. This delegate takes only
    // Close, so Close gives 1 and never reaches the second delegate, while Show falls through to
    // it and gives 2.
    first.setTopLevelEventDelegate([](void*, QEvent* event) -> std::optional<std::intptr_t> {
        return event->type() == QEvent::Close ? std::optional<std::intptr_t>(1) : std::nullopt;
    });
    second.setTopLevelEventDelegate([](void*, QEvent*) -> std::optional<std::intptr_t> { return 2; });
    EXPECT_EQ(engine.offerTopLevelEvent(nullptr, &close), 1);
    EXPECT_EQ(engine.offerTopLevelEvent(nullptr, &show), 2);
}

TEST(EngineTest, FirstFrameComesOnlyOnceTheApplicationShowsSomething) {
    auto controller = startEngine(testProject({QStringLiteral("--defer-content")}));
    ASSERT_NE(controller->engine(), nullptr);
    int frames = 0;
    controller->engine()->setNextFrameCallback([&] { ++frames; });
    controller->forceRedraw();
    // With --defer-content the application has set no root widget, so even a forced redraw must
    // not count as a frame. The wait is expected to run its full length.
    EXPECT_FALSE(pumpUntil([&] { return frames > 0; }, 150));

    MethodChannel app(controller->engine()->platformMessenger(), QStringLiteral("test/app"));
    ASSERT_TRUE(settle(app.invokeMethod(QStringLiteral("showContent"))).ok());
    // The callback set before there was any content is still pending, and it must fire now without
    // being set again.
    ASSERT_TRUE(pumpUntil([&] { return frames > 0; }));
    controller->forceRedraw();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1);  // the callback is one-shot
}

TEST(EngineTest, ApplicationCloseRequestClosesTheHostWindow) {
    auto controller = startEngine(testProject());
    ASSERT_NE(controller->engine(), nullptr);
    QWidget window;
    // Puts the view inside another top-level window, as a host does, so that the application's
    // request has a host window to close.
    controller->view()->setParent(&window);
    window.show();
    MethodChannel app(controller->engine()->platformMessenger(), QStringLiteral("test/app"));
    ASSERT_TRUE(settle(app.invokeMethod(QStringLiteral("close"))).ok());
    EXPECT_FALSE(window.isVisible());
    // Locals are destroyed in reverse order, so window goes before controller, and a QWidget
    // deletes its children. Without this the view would be deleted while its controller still
    // exists.
    controller->view()->setParent(nullptr);
}

}  // namespace
