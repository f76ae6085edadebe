/*
 * Lets the operator choose port, baud rate and interface type in a kept dialog, and separately
 * describes whether a serial port can be opened. The description needs no dialog and no init.
 */
#include "vq4/vclpcconfig_itf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclpcconfigdialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "platform/serial_enum.h"
#include "platform/serial_port.h"

namespace {
constexpr const char* kSource = "src\\vclpcconfig_itf";
vq4::KeptForm<TPcConfigDialog> g_form{kSource};
}  // namespace

int initPcConfigDialogDLL(int port, int baudRate, int interfaceType) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Init([&] { return new TPcConfigDialog(nullptr, port, baudRate, interfaceType); });
}

int callPcConfigDialog(int* port, int* baudRate, int* interfaceType) {
    return g_form.Call([&](TPcConfigDialog* dialog) {
        return VclGuiThread::Invoke([&] {
            dialog->ResetResult();
            dialog->exec();
            // GetResult fills the caller's three values and supplies the return value.
            return static_cast<int>(dialog->GetResult(port, baudRate, interfaceType));
        });
    });
}

int donePcConfigDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}

int getPcConfigPortFailureText(int port, char* text, unsigned int length) {
    // A length of 0 must stop here, since length - 1 below is unsigned and would wrap to a huge
    // size.
    if (!text || length == 0) return vq4::kNotInitialised;
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        const std::string device = port >= 1 ? serialPortDevicePath(port) : std::string();
        std::string line = "COM " + std::to_string(port) + ": " + device;
        const int error = serialOpenFailure(device);
        if (error != 0) line += ": " + TPcConfigDialog::ReasonText(error);
        // A long line is cut, not refused: with length 8, seven characters are copied and the
        // terminator goes to text[7].
        const size_t n = std::min<size_t>(line.size(), length - 1);
        std::memcpy(text, line.data(), n);
        text[n] = 0;
        // 1 means the port opened, 0 that it failed; the line is written in both cases, with the
        // reason added on failure.
        return error != 0 ? 0 : 1;
    });
}
