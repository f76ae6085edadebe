#pragma once

// The life of a window that an export pair keeps between its init and its done: the form, the
// flag that says it is there, and the order in which both are dropped, in one place.

#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"

namespace vq4 {

// Where a kept form is destroyed: a window on the GUI thread; a viewer, which hands its own
// windows to that thread, on the caller's.
enum class DestroyOn { GuiThread, Caller };

template <class Form, DestroyOn kDestroyOn = DestroyOn::GuiThread>
class KeptForm {
  public:
    explicit constexpr KeptForm(const char* source) : source_(source) {}

    bool IsKept() const { return kept_; }
    Form* Get() const { return form_; }

    // Keeps a form the init built; false (nothing kept) when none was built.
    bool Keep(Form* form) {
        if (!form) return false;
        form_ = form;
        kept_ = true;
        return true;
    }

    // The init export of a window built once: 0 when one is kept already, else make() runs on the
    // GUI thread and its form is kept; kNotInitialised when it built none.
    template <class Make>
    int Init(Make&& make) {
        return Guard<int>(source_, kException, [&] {
            if (kept_) return 0;
            VclGuiServices::Install();
            return Keep(VclGuiThread::Invoke(make)) ? 0 : kNotInitialised;
        });
    }

    // The call export: kNotInitialised before init, body(form) in the export frame after.
    template <class Body>
    int Call(Body&& body) {
        return Export(source_, kept_, [&] { return body(form_); });
    }

    // The done export: notKept when there is no form.
    int Done(int notKept = 0) {
        if (!kept_) return notKept;
        Form* form = form_;
        // Forgotten first: no later call may reach a half-destroyed form.
        form_ = nullptr;
        kept_ = false;
        return Guard<int>(source_, kException, [form] {
            if constexpr (kDestroyOn == DestroyOn::GuiThread)
                VclGuiThread::Invoke([form] { delete form; });
            else
                delete form;
            return 0;
        });
    }

  private:
    const char* source_;
    std::atomic<bool> kept_{false};
    Form* form_ = nullptr;
};

}  // namespace vq4
