#pragma once
// The one way this program runs long work (a transfer, an import, the batch, a whole-day export):
// the work runs on the thread pool while the window thread's own event loop keeps every window
// live; whatever the work needs of the windows (progress, a question, a row done) is posted to
// the window thread, and its result arrives there as a call when it is finished. Widgets are only
// ever touched on the window thread, and the window thread never waits for the work.

#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace zv::ui {

// Runs `work` on the thread pool and then `done` with its result on `context`'s thread; when
// `context` is gone by then, `done` is not called. Returns the future, for an owner that must
// wait for the work before it goes. (The result is copied, not taken: a future whose result was
// taken no longer counts as finished, and waiting for it would never end.)
template <typename Work, typename Done>
auto runInBackground(QObject* context, Work work, Done done)
    -> QFuture<std::invoke_result_t<Work>> {
    using R = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<R>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<R>)
                             done();
                         else
                             done(watcher->result());
                     });
    QFuture<R> future = QtConcurrent::run(std::move(work));
    watcher->setFuture(future);
    return future;
}

// The way back from the work to the window thread: posts (without waiting) and questions (the work
// waits for the answer, the window thread does not wait for anything). Once closed, nothing more
// reaches the window thread: a question waiting then, or asked later, gets its fallback answer, so
// an owner can close the channel and then wait for its work without either waiting on the other.
class WindowThreadChannel {
public:
    WindowThreadChannel() : receiver_(std::make_unique<QObject>()) {}
    ~WindowThreadChannel() { close(); }
    WindowThreadChannel(const WindowThreadChannel&) = delete;
    WindowThreadChannel& operator=(const WindowThreadChannel&) = delete;

    // Runs `call` on the window thread later; from any thread.
    template <typename F> void post(F call) {
        const std::lock_guard lock(mutex_);
        if (receiver_)
            QMetaObject::invokeMethod(receiver_.get(), std::move(call), Qt::QueuedConnection);
    }

    // Runs `question` on the window thread and returns its answer; `fallback` once the channel is
    // closed. Only from a worker: on the window thread it would wait for itself.
    template <typename R, typename F> R ask(F question, R fallback) {
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> answer = promise->get_future();
        {
            const std::lock_guard lock(mutex_);
            if (!receiver_)
                return fallback;
            // A call dropped unrun (the channel closed first) destroys the only promise, and the
            // wait below ends with a broken promise.
            QMetaObject::invokeMethod(
                receiver_.get(),
                [promise = std::move(promise), question = std::move(question)]() mutable {
                    promise->set_value(question());
                },
                Qt::QueuedConnection);
        }
        try {
            return answer.get();
        } catch (const std::future_error&) {
            return fallback;
        }
    }

    // On the window thread: drops every call not run yet; later posts and questions go nowhere.
    void close() {
        const std::lock_guard lock(mutex_);
        receiver_.reset();
    }

private:
    std::mutex mutex_;
    std::unique_ptr<QObject> receiver_;
};

} // namespace zv::ui
