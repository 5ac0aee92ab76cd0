/*
 * Bridges thread pool work to coroutines: a pool callable finishes a QPromise, and the coroutine
 * awaiting its future then resumes. Failures don't travel through the promise; they are stored as
 * an exception_ptr beside it and rethrown after the await.
 */
#include "features/leads/presentation/lead_import_worker.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace zelmo {

QCoro::Task<> LeadImportWorker::runDetached(std::function<void()> work) {
    // QPromise can only be moved, so a shared pointer lets the pool's callable hold it and keep it
    // alive until finish.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        // An exception leaving the work would skip finish, which is why run passes a callable that
        // catches its own.
        work();
        promise->finish();
    });
    co_await finished;
}

QCoro::Task<> LeadImportWorker::forSlices(qsizetype count, std::function<void(qsizetype, qsizetype)> part) {
    if (count <= 0) {
        co_return;
    }
    // Half the cores: checking phones gains little from more threads, and the event loop must keep a
    // core to paint on. No slice so small that starting it costs more than it saves.
    constexpr qsizetype kMinimumSlice = 2'000;
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount() / 2);
    const qsizetype slices = std::clamp<qsizetype>(count / kMinimumSlice, 1, threads);
    // Rounded up so that no rows are left over: 10,000 rows on a pool of 8 threads give 4 slices
    // of 2,500.
    const qsizetype size = (count + slices - 1) / slices;
    // This must equal the number of passes of the loop below, or the promise would finish too
    // early or not at all.
    const qsizetype pieces = (count + size - 1) / size;

    struct Shared {
        std::mutex mutex;
        std::exception_ptr error;
        std::atomic<qsizetype> left;
        QPromise<void> promise;
    };
    auto shared = std::make_shared<Shared>();
    shared->left = pieces;
    QFuture<void> finished = shared->promise.future();
    shared->promise.start();
    auto sharedPart = std::make_shared<std::function<void(qsizetype, qsizetype)>>(std::move(part));
    for (qsizetype begin = 0; begin < count; begin += size) {
        const qsizetype end = std::min(count, begin + size);
        QThreadPool::globalInstance()->start([shared, sharedPart, begin, end] {
            try {
                (*sharedPart)(begin, end);
            } catch (...) {
                const std::lock_guard lock(shared->mutex);
                if (!shared->error) {
                    shared->error = std::current_exception();
                }
            }
            // A slice that threw counts down too, so the others still run, and the error is read
            // without the lock only after all have ended.
            if (--shared->left == 0) {
                shared->promise.finish();
            }
        });
    }
    co_await finished;
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
}

}  // namespace zelmo
