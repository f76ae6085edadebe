#pragma once
// Panel layer: running a long call (a library call that talks to the scanner) without freezing
// the windows.
//
// uiRunLongCall(f) runs f on a worker thread and returns its result (or rethrows its exception)
// on the calling GUI thread. Meanwhile the GUI thread keeps handling paint, timer and posted
// events, so the windows repaint and work posted by library threads (uiCallOnGui) runs; the
// windows that were open when the call began take no operator input (clicks, keys, wheel, menu
// and close requests are dropped, not queued) and show the busy cursor; timer callbacks are
// suspended. Windows opened during the call (a dialog the call asks for) take input as usual.
// Calls nest: a long call started during another one returns first.
// Off the GUI thread (or without run time) f simply runs in place.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace vq4ui::detail {
// Runs work on a worker thread while keeping the GUI alive; rethrows what work threw.
void runLongCall(const std::function<void()>& work);
}  // namespace vq4ui::detail

template <class F>
auto uiRunLongCall(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        vq4ui::detail::runLongCall([&f] { f(); });
    } else {
        std::optional<R> result;
        vq4ui::detail::runLongCall([&f, &result] { result.emplace(f()); });
        return std::move(*result);
    }
}

// Number of long calls running (nested) on the GUI thread.
int uiGetLongCallDepth();
