// A stand-in application library: answers on "test/app" so tests can see what the engine gave it.
#include "engine/app_context.h"
#include "engine/channel_error.h"
#include "engine/method_channel.h"

#include <QCborArray>
#include <QLabel>

#include <stdexcept>

namespace {

// Serves calls on "test/app" and makes its own calls on "test/platform". It is a QObject child of
// the context's lifetime object, which deletes it, so m_context must stay valid until then.
class TestApp : public QObject {
public:
    TestApp(zelmo::engine::AppContext& context, QStringList arguments)
        : QObject(context.lifetime()),
          m_context(context),
          m_arguments(std::move(arguments)),
          m_channel(context.messenger(), QStringLiteral("test/app")),
          m_platform(context.messenger(), QStringLiteral("test/platform")) {
        m_channel.setMethodCallHandler([this](const zelmo::engine::MethodCall& call) { return handle(call); });
        // Normally the root widget is set during start-up; with this argument it waits for a
        // "showContent" call.
        if (!m_arguments.contains(QStringLiteral("--defer-content"))) {
            showContent();
        }
    }

private:
    // A coroutine, so what it throws reaches whoever awaits the answer and not the code that
    // called it. It holds call only as a reference, which is why nothing reads call after the
    // co_await.
    QCoro::Task<QCborValue> handle(const zelmo::engine::MethodCall& call) {
        if (call.method == QLatin1String("arguments")) {
            co_return QCborArray::fromStringList(m_arguments);
        }
        if (call.method == QLatin1String("askPlatform")) {
            QCoro::Task<QCborValue> asking = m_platform.invokeMethod(QStringLiteral("echo"), call.arguments);
            const QCborValue answer = co_await asking;
            co_return answer;
        }
        if (call.method == QLatin1String("showContent")) {
            showContent();
            co_return true;
        }
        if (call.method == QLatin1String("close")) {
            m_context.requestClose();
            co_return true;
        }
        if (call.method == QLatin1String("fail")) {
            // Deliberately not a ChannelError, so that tests can see how a foreign exception is
            // turned into one.
            throw std::runtime_error("application failed");
        }
        throw zelmo::engine::ChannelError::notImplemented(call.method);
    }

    void showContent() { m_context.setRootWidget(new QLabel(QStringLiteral("test application"))); }

    zelmo::engine::AppContext& m_context;
    QStringList m_arguments;
    zelmo::engine::MethodChannel m_channel;
    zelmo::engine::MethodChannel m_platform;
};

}  // namespace

// The C name and default visibility let the engine find this function by name in the loaded
// library. Zero means started, any other value refuses the start.
extern "C" __attribute__((visibility("default"))) int zelmo_app_main(ZelmoAppContextOpaque* ref, int argc,
                                                                    const char* const* argv) {
    QStringList arguments;
    // Counts from 0 because argv holds only the application's arguments, with no program name in
    // front.
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromUtf8(argv[i]);
    }
    // Decided before TestApp is created, so a refused start sets no handler and no widget.
    if (arguments.contains(QStringLiteral("--refuse-start"))) {
        return 3;
    }
    new TestApp(zelmo::engine::AppContext::fromRef(ref), arguments);
    return 0;
}
