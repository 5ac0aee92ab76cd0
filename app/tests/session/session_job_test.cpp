// A user action as a job of the session: its steps run to their end after the page that started it has
// gone, it reports progress and its result, reads again after a write that went through or was refused,
// a cancel stops it after the step in hand, and a sign-out counts it among what failed or was stopped.

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/utils/async/owner_gone.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_job.h"
#include "features/auth/application/session_operations.h"

#include "base/manual_clock.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

using namespace zelmo;

namespace {

// A step the test lets through (or fails) when it chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    // Lets the step through, and the job on as far as it goes.
    void open() {
        emit opened();
        QCoreApplication::processEvents();
    }
signals:
    void opened();
};

QCoro::Task<> passing(Gate& gate, bool fails) {
    co_await qCoro(&gate, &Gate::opened);
    if (fails) {
        throw AppFailure(QStringLiteral("The line is locked."));
    }
}

// Two writes, each a step, with what they wrote recorded.
class TwoWrites final : public SessionJobOf<int> {
public:
    TwoWrites(state::ProviderContainer& container, ActionReporter reporter, Gate& first, Gate& second,
              std::vector<QString>& written, bool secondFails)
        : SessionJobOf(container, std::move(reporter), QStringLiteral("Writing twice")), m_first(first),
          m_second(second), m_written(written), m_secondFails(secondFails) {}

private:
    QCoro::Task<int> run() override {
        co_await step(passing(m_first, false));
        m_written.push_back(QStringLiteral("first"));
        setProgress(1, 2);
        co_await step(passing(m_second, m_secondFails));
        m_written.push_back(QStringLiteral("second"));
        setProgress(2, 2);
        co_return 42;
    }
    void reread() override { m_written.push_back(QStringLiteral("read again")); }

    Gate& m_first;
    Gate& m_second;
    std::vector<QString>& m_written;
    bool m_secondFails;
};

class SessionJobTest : public ::testing::Test {
protected:
    std::shared_ptr<TwoWrites> start(const QWidget* page, bool secondFails = false) {
        return startSessionJob<TwoWrites>(container, ActionReporter(page), first, second, written, secondFails);
    }
    SessionOperations& operations() { return *container.read(sessionOperationsProvider); }

    ManualClock clock;
    state::ProviderContainer container{{state::overrideWith(
        sessionOperationsProvider, [this](state::Ref&) { return std::make_shared<SessionOperations>(clock); })}};
    Gate first;
    Gate second;
    std::vector<QString> written;
};

// The page that awaits the job through whileAlive, as pages do.
QCoro::Task<> awaitOnPage(QWidget* page, std::shared_ptr<TwoWrites> job, std::optional<int>* shown) {
    shown->emplace(co_await whileAlive(page, job->result()));
}

TEST_F(SessionJobTest, RunsToItsEndAfterThePageHasGoneReportingProgressAndItsResult) {
    auto* page = new QWidget;
    const auto job = start(page);
    std::vector<qint64> progress;
    QObject::connect(job.get(), &SessionJob::progressed, [&progress](qint64 done, qint64) { progress.push_back(done); });
    std::optional<int> shown;
    QCoro::Task<> watching = awaitOnPage(page, job, &shown);

    first.open();
    delete page;
    second.open();

    EXPECT_EQ(written, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("read again")}));
    EXPECT_EQ(job->state(), SessionJob::State::Succeeded);
    EXPECT_EQ(progress, (std::vector<qint64>{1, 2}));
    EXPECT_FALSE(shown.has_value());  // the page had gone: nothing of it ran after the await
    EXPECT_EQ(zelmo::testing::await(job->result()), 42);
    EXPECT_EQ(operations().running(), 0);
}

TEST_F(SessionJobTest, ACancelStopsAfterTheStepInHandAndKeepsWhatItWrote) {
    QWidget page;
    const auto job = start(&page);
    job->cancel();
    first.open();
    second.open();

    EXPECT_EQ(written, std::vector<QString>{});  // the step in hand ended; nothing after it ran, not even a read
    EXPECT_EQ(job->state(), SessionJob::State::Cancelled);
    EXPECT_THROW(zelmo::testing::await(job->result()), OwnerGone);
    EXPECT_EQ(operations().running(), 0);
}

TEST_F(SessionJobTest, AFailureIsItsResultAndASignOutNamesIt) {
    QWidget page;
    const auto job = start(&page, /*secondFails=*/true);
    first.open();
    QCoro::Task<QString> settling = operations().settle();
    second.open();

    EXPECT_EQ(job->state(), SessionJob::State::Failed);
    EXPECT_EQ(job->errorText(), QStringLiteral("The line is locked."));
    // A refused write still shows the rows as they now stand.
    EXPECT_EQ(written, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("read again")}));
    EXPECT_THROW(zelmo::testing::await(job->result()), AppFailure);
    EXPECT_EQ(zelmo::testing::await(std::move(settling)), QStringLiteral("1 action failed: Writing twice."));
}

}  // namespace

#include "session_job_test.moc"
