// File work off the interpreter: the work runs on a thread of its own while the calling thread, with the
// GIL released, waits for it and runs Python's signal handlers in between, so that Ctrl-C reaches a long
// load through its stop flag.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <type_traits>
#include <utility>

namespace QuilletPython {

// How often the waiting thread looks at Python's signals.
inline constexpr std::chrono::milliseconds c_signalPoll{50};

// Call with the GIL held; work must not touch Python objects. When a signal handler raises (SIGINT's
// KeyboardInterrupt), stop is set, the work ends at its next look at it, its result is dropped and the
// handler's exception is raised. Otherwise the work's result or exception comes back.
template <typename Work> std::invoke_result_t<Work&> RunInterruptible(Work work, bool& stop) {
    namespace py = pybind11;
    auto done = std::async(std::launch::async, std::move(work));
    std::optional<py::error_already_set> interruption;
    for (;;) {
        bool ready = false;
        {
            const py::gil_scoped_release release;
            ready = done.wait_for(c_signalPoll) == std::future_status::ready;
        }
        if (ready) {
            break;
        }
        if (!interruption && PyErr_CheckSignals() != 0) {
            interruption.emplace();
            std::atomic_ref<bool>(stop).store(true, std::memory_order_relaxed);
        }
    }
    if (interruption) {
        // The interruption is what the caller hears of, whatever the stopped work gave.
        try {
            done.get();
        } catch (...) {
        }
        throw std::move(*interruption);
    }
    return done.get();
}

} // namespace QuilletPython
