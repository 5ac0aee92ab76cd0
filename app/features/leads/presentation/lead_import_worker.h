#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace zelmo {

// Runs the import's heavy steps (reading a file, checking a whole phone column, building the rows to
// send) on the shared thread pool, so the dialog keeps painting while they run. The work must touch
// nothing but what it owns or shares read-only; its result, or what it threw, comes back to the
// awaiting coroutine on the event loop.
class LeadImportWorker {
public:
    LeadImportWorker() = delete;

    template <class T>
    static QCoro::Task<T> run(std::function<T()> work);

    // Calls `part(begin, end)` for slices of [0, count) on several threads at once; completes when
    // every slice is done, rethrowing the first failure.
    static QCoro::Task<> forSlices(qsizetype count, std::function<void(qsizetype, qsizetype)> part);

private:
    // Runs `work` on the pool and completes once it has finished; the work records its own outcome.
    static QCoro::Task<> runDetached(std::function<void()> work);
};

template <class T>
QCoro::Task<T> LeadImportWorker::run(std::function<T()> work) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    QCoro::Task<> done = runDetached([outcome, work = std::move(work)] {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await std::move(done);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    co_return std::move(*outcome->value);
}

}  // namespace zelmo
