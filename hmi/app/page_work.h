#pragma once
// The work a page's command starts once its checks passed: what a test put in the page's seam for
// it, else the page's own function (a member, or one of its modules' functions).

#include <functional>
#include <utility>

template <class Page, class R, class... Args, class... Passed>
R pageWork(const std::function<R(Args...)>& replaced, Page& page, R (Page::*own)(Args...),
           Passed&&... args) {
    return replaced ? replaced(std::forward<Passed>(args)...)
                    : (page.*own)(std::forward<Passed>(args)...);
}

template <class R, class... Args, class... Passed>
R pageWork(const std::function<R(Args...)>& replaced, R (*own)(Args...), Passed&&... args) {
    return replaced ? replaced(std::forward<Passed>(args)...) : own(std::forward<Passed>(args)...);
}
