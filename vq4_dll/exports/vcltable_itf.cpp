/*
 * Shows a table of radius and angle rows in a window that stays open while the caller goes on.
 * Call converts the caller's records and shows the window; closeCallback converts the rows back
 * and hands them to the callback given to init. Close and done then end the window and the kept
 * form.
 */
#include "vq4/vcltable_itf.h"

#include <vector>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltabledialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vcltable_itf.cpp";
vq4::KeptForm<TTableDialog> g_form{kSource};
TableDialogCallback g_callback = nullptr;

// Hands the window's rows to the caller in the records of the interface; nothing that goes
// wrong here reaches the window.
void closeCallback(uint8_t accepted, const TableRow* rows, uint32_t count) {
    vq4::Guard<int>(kSource, 0, [&] {
        // Null rows give an empty list, so rows null with count 5 reaches the caller as a null
        // pointer and 0.
        std::vector<TableRowRecord> records(rows ? count : 0);
        for (size_t i = 0; i < records.size(); ++i)
            records[i] = TableRowRecord{rows[i].radius, rows[i].angle, rows[i].flag};
        if (g_callback)
            g_callback(accepted, records.empty() ? nullptr : records.data(),
                       uint32_t(records.size()));
        return 0;
    });
}
}  // namespace

int initTableDialogDLL(TableDialogCallback callback, double minAngle, double maxAngle,
                       double angleStep) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (g_form.IsKept()) return 0;
        VclGuiServices::Install();
        TTableDialog* dialog = VclGuiThread::Invoke([&] {
            return new TTableDialog(nullptr, minAngle, maxAngle, angleStep, closeCallback);
        });
        if (!dialog) return vq4::kNotInitialised;
        // Set only along with a new window: an init that finds a kept form returns 0 and leaves
        // the earlier callback in force.
        g_callback = callback;
        g_form.Keep(dialog);
        return 0;
    });
}

int callTableDialog(const TableRowRecord* rows, uint32_t count) {
    return g_form.Call([&](TTableDialog* dialog) {
        // Null rows are accepted with a count of 0, which stands for an empty table.
        if (!rows && count != 0) return vq4::kNotInitialised;
        std::vector<TableRow> converted(count);
        for (uint32_t i = 0; i < count; ++i)
            converted[i] = TableRow{rows[i].radius, rows[i].angle, rows[i].flag};
        VclGuiThread::Invoke([&] {
            dialog->SetDistances(converted.data(), count);
            // show, unlike exec, does not wait for the operator, so call returns while the window
            // is open.
            dialog->show();
        });
        return 0;
    });
}

int closeTableDialog(void) {
    return g_form.Call([](TTableDialog* dialog) {
        return VclGuiThread::Invoke([dialog] {
            dialog->Close();
            return int(dialog->IsAccepted());
        });
    });
}

int doneTableDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
