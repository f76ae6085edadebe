// Interface module of the scanner link.
#include "vq4/ptkvqinterface.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "contour/con_vq4_areas.h"
#include "exports/ptkvqinterface_module.h"
#include "foundation/err_handling.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_link_state.h"
#include "link/ptk_message.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "link/sim_vq4_serial_itf.h"
#include "status/sts_vq4_info.h"
#include "vq4/mscinterface.h"

namespace {

// Brings the scanner link up and down and supplies the callbacks through which it reports. Init
// builds a real or simulated serial line, puts the protocol interface on top and starts it; done
// takes both down in reverse order. The callbacks free what they receive, pass connection changes
// to the status model and send errors to the error handler. Init, done and the port switch share
// one mutex, while the started flag can be read without it.
constexpr const char* kModule = "src\\ptkvqinterface";
// Must equal the value mscGetSerialItfSource gives for "simulate".
constexpr int kSourceSimulate = 2;
constexpr uint16_t kSimulatedStep = 8;

// Init, done and the port switch run one at a time; the callbacks never take this mutex, so
// that stopping the threads that call them cannot wait on it.
std::mutex g_mutex;
// Atomic because ptkIsLinkInitialised reads it without the mutex.
std::atomic<bool> g_initialised{false};
// The interface holds only a plain pointer to this line, so the line has to outlive it.
std::unique_ptr<ComSerialItf> g_serial;
std::unique_ptr<PtkVQ4Interface> g_interface;

void Pause(uint32_t ms) {
    if (ms) MscThread::Sleep(ms);
}

void ApplyLineType(ComWinNTSerialItf* port, int lineType) {
    // The simulated line has no port object and is passed as null. Line types other than
    // PTK_LINE_RS422 raise both signals.
    if (!port) return;
    // RS-422 converters take the modem lines as enables: both dropped; RS-232 raises them.
    bool on = lineType != PTK_LINE_RS422;
    port->SetDTR(on);
    port->SetRTS(on);
}

// Deletes the interface before the serial line it reads from.
void DeleteObjects() {
    // Stopped before it is deleted, so that its threads no longer use it. Either object may be
    // missing, which lets this clean up a start that broke off halfway.
    if (g_interface) {
        g_interface->Stop();
        g_interface.reset();
    }
    g_serial.reset();
}

template <class T>
void WithStatusModel(T&& action) {
    auto base = MscSingleInstance<StsInfoBase>::GetUser();
    // With no status model, or one of another kind, the event is dropped without an error.
    auto* vq = dynamic_cast<StsVQInfo*>(base.Get());
    if (!vq) return;
    // Holds the model as a user of its own type for as long as the action runs.
    MscSingleInstance<StsVQInfo>::User user(vq);
    action(*user.Get());
}

}  // namespace

bool ptkIsLinkInitialised() {
    // Started by this module, and the link it registered is still the scanner's.
    return g_initialised.load() && PtkLinkInitialized();
}

// Takes ownership: the sender must not touch the message after this call.
void ptkOnMessage(const PtkMessage* message) {
    vq4::Guard<int>(kModule, 0, [&] {
        delete message;
        return 0;
    });
}

void ptkOnStatus(PtkVQ4Status* status) {
    vq4::Guard<int>(kModule, 0, [&] {
        delete status;
        return 0;
    });
}

void ptkOnConnect(int) {
    vq4::Guard<int>(kModule, 0, [] {
        WithStatusModel([](StsVQInfo& sts) { sts.OnConnect(); });
        return 0;
    });
}

void ptkOnDisconnect(int) {
    vq4::Guard<int>(kModule, 0, [] {
        WithStatusModel([](StsVQInfo& sts) { sts.OnDisconnect(); });
        return 0;
    });
}

void ptkOnError(const MscBase::Error& error) {
    vq4::Guard<int>(kModule, 0, [&] {
        int32_t number = error.GetNumber();
        // Checksum errors come with every disturbance on the line; they are counted nowhere.
        if (number == 1001 || number == 1000 || number == 2) return 0;
        // The error needs both the handler and the link it is reported for; while either is
        // missing, as during start or stop, it is dropped.
        if (!MscSingleInstance<ErrHandling>::Exists() || !MscSingleInstance<PtkInterface>::Exists())
            return 0;
        auto link = MscSingleInstance<PtkInterface>::GetUser();
        // Number 5 with the text "timeout" is shown as the translated message followed by " (
        // number: 5[timeout] )".
        std::string text = LangReader::GetText("ERROR_HANDLER_DIALOG", "communication-error") +
                           " ( number: " + std::to_string(number) + "[" + error.GetText() + "] )";
        MscSingleInstance<ErrHandling>::GetUser()->Report(1, text, link.Get());
        return 0;
    });
}

int initPtkVQInterfaceDLL(unsigned char port, int baudRate, int lineType, int readTimeoutMs) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A running link is left as it is and the new arguments are ignored; ptkSetCommParameter
    // changes port, speed and line type.
    if (g_initialised) return 0;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&]() -> int {
            // Objects left behind by a start that did not come up go first.
            DeleteObjects();
            ComWinNTSerialItf* real = nullptr;
            if (mscGetSerialItfSource() == kSourceSimulate) {
                ConVQ4MeasureArea area;
                area.MakeCircleContour(2000, 4000);
                g_serial = std::make_unique<SimVQ4SerialItf>(area, area.GetStartAngle(),
                                                             area.GetStopAngle(), kSimulatedStep);
            } else {
                auto com = std::make_unique<ComWinNTSerialItf>(
                    port, static_cast<uint32_t>(baudRate), true);
                // Kept because g_serial knows only the base type, while the reopening below needs
                // the real port.
                real = com.get();
                ApplyLineType(real, lineType);
                g_serial = std::move(com);
            }
            g_interface =
                std::make_unique<PtkVQ4Interface>(g_serial.get(), &ptkOnMessage, &ptkOnError,
                                                  &ptkOnStatus, &ptkOnConnect, &ptkOnDisconnect);
            // This is an ordinary return, so the objects stay until the next init removes them.
            if (!g_interface->IsInitialized()) return vq4::kNotInitialised;
            // Only the low 16 bits are kept: 70000 would become 4464 ms.
            g_interface->SetReadTimeout(static_cast<uint16_t>(readTimeoutMs));
            g_interface->Start();
            Pause(ptkTiming().startPauseMs);
            if (real) {
                real->Reopen(port, static_cast<uint32_t>(baudRate));
                // The reopen raises both lines again; the line type decides.
                ApplyLineType(real, lineType);
            }
            Pause(ptkTiming().startPauseMs);
            // Set after the second pause, so other modules see the link as up only when the whole
            // start is over.
            g_initialised = true;
            // Registers the stop for the end of the program; donePtkVQInterfaceDLL withdraws it.
            MscExit::Started(MscExit::kLink, [] { donePtkVQInterfaceDLL(); });
            return 0;
        },
        [] { DeleteObjects(); });
}

int donePtkVQInterfaceDLL() {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return 0;
    // Cleared before the teardown, so that modules asking meanwhile find the link down. It stays
    // cleared if the teardown fails.
    g_initialised = false;
    MscExit::Done(MscExit::kLink);
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            if (g_interface) {
                // The interface goes first, so nothing is reading from the port when its lines are
                // lowered and it is deleted.
                g_interface->Stop();
                g_interface.reset();
            }
            // The cast gives null for the simulated line, which has no signals to lower.
            if (auto* real = dynamic_cast<ComWinNTSerialItf*>(g_serial.get())) {
                real->SetDTR(false);
                real->SetRTS(false);
            }
            g_serial.reset();
            return 0;
        },
        [] { DeleteObjects(); });
}

int ptkSetCommParameter(unsigned char port, int baudRate, int lineType) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return vq4::kNotInitialised;
    if (!g_serial) return 0;
    return vq4::Guard<int>(kModule, vq4::kException, [&] {
        // The simulated scanner has no line to switch.
        if (auto* real = dynamic_cast<ComWinNTSerialItf*>(g_serial.get())) {
            // The interface keeps running on the same port object, so its pointer stays valid. The
            // line type is applied last because reopening raises both signals.
            real->Reopen(port, static_cast<uint32_t>(baudRate));
            ApplyLineType(real, lineType);
        }
        return 0;
    });
}

// Any value but 0 ends the waits, and 0 allows them again. It needs no started link and does not
// take the mutex, so it can be called while init or done is busy.
int ptkEndCallWaits(int end) {
    VQ4_EXIT_GATE(0);  // the end has cut every wait already
    if (end != 0)
        MscCallWaits::End();
    else
        MscCallWaits::Resume();
    return 0;
}
