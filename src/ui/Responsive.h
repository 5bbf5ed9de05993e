#pragma once
// Network transfers block in libcurl, whose progress callbacks slow to one call a second while
// nothing arrives, so pumping events from them would leave the window frozen for a second at a
// time. Instead a transfer runs on a worker thread while this thread's event loop keeps every
// window live; whatever the worker needs of the windows (progress, questions, rows done) hops
// back to this thread and the worker waits for it, so widgets are only ever touched here.

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace zv::ui {

// Runs `work` on the window thread and returns its result; from the window thread itself it is a
// plain call.
template <typename F> auto onWindowThread(F&& work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return work();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(app, std::forward<F>(work), Qt::BlockingQueuedConnection);
    } else {
        std::optional<R> result;
        QMetaObject::invokeMethod(
            app, [&] { result.emplace(work()); }, Qt::BlockingQueuedConnection);
        return std::move(*result);
    }
}

// Runs `work` on a worker thread and returns its result once it is done; meanwhile the events of
// this thread are processed (input included, so a cancel button works: the modal windows keep
// the rest of the program out).
template <typename F> auto whileResponsive(F&& work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    QEventLoop loop;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    std::thread worker([&] {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                result.emplace(true);
            } else {
                result.emplace(work());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<R>)
        return std::move(*result);
}

} // namespace zv::ui
