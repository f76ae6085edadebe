/*
 * Lets the operator choose among field couples, passed in and out as one byte each. Init does the
 * whole exchange: it copies the caller's flags, runs the window on the GUI thread and writes the
 * choice back if it is confirmed. Done has to follow before the next choice.
 */
#include "vq4/vclvq4sfselect_itf.h"

#include <memory>
#include <new>

#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclvq4sfselect_itf.cpp";
vq4::KeptForm<TVq4SfSelectDialog> g_form{kSource};
}  // namespace

int initVq4SfSelectDialogDLL(unsigned char** couples, int count) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        // Gives the same 0 as a cancelled choice and leaves the caller's array alone.
        if (g_form.IsKept()) return 0;
        const auto n = static_cast<uint16_t>(count);
        if (n > 0 && (!couples || !*couples)) return vq4::kNotInitialised;
        // The window works on a copy; the caller's array changes only when the choice is taken.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[n == 0 ? 1 : n]);
        if (!buffer) return -3;
        // Any non-zero byte becomes 1: 5, 0, 1 is shown as 1, 0, 1.
        for (uint16_t i = 0; i < n; ++i) buffer[i] = (*couples)[i] != 0 ? 1 : 0;

        VclGuiServices::Install();
        uint8_t* copy = buffer.get();
        TVq4SfSelectDialog* dialog =
            VclGuiThread::Invoke([n, copy] { return new TVq4SfSelectDialog(nullptr, n, copy); });
        // Kept before the window shows: a second choice must wait for the done function.
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        // Waits for the window to close, so the raw pointer to the local buffer stays valid
        // throughout.
        const bool confirmed = VclGuiThread::Invoke([dialog, n, copy] {
            dialog->exec();
            return dialog->GetSelection(copy, n);
        });
        if (!confirmed) return 0;
        for (uint16_t i = 0; i < n; ++i) (*couples)[i] = copy[i] != 0 ? 1 : 0;
        return 1;
    });
}

int doneVq4SfSelectDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
