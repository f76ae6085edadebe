// Interface module of the status model.
#include "vq4/stsinterface.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_window_hooks.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_exit.h"
#include "platform/vclwindowhooks.h"
#include "status/sts_vq4_info.h"
#include "vq4/dgninterface.h"

namespace {

constexpr const char* kModule = "src\\stsinterface";
constexpr uint16_t kRefcontCode = 0xEEEE;

// Checked by the exports that go through vq4::Export. The queries built on Plain don't look at it;
// they ask whether a status model exists.
std::atomic<bool> g_initialised{false};
// Holds the lifetime of the status model. The exports don't read this pointer: they find the model
// through MscSingleInstance and DgnStatusUser, so resetting it is a matter for init and done
// alone.
std::unique_ptr<StsVQ4Info> g_status;
// True only if the viewer reported itself installed after its init. It decides whether done has a
// viewer to close and whether stsExistMessageDialog can answer.
bool g_messageViewer = false;
std::atomic<StsDisplayMsgCallback> g_displayMsg{nullptr};
// A plain mark for the host: set to 1, reset to 0 and read back by the three exports below.
// Nothing else in this module acts on it, and neither init nor done changes it.
std::atomic<int> g_displaySFArea{0};

// The zones the last status-info dialog read; they live as long as the library.
std::mutex g_zonesMutex;
DgnVQ4Diagnosis::DustToleranceZones g_zones;

void stsWindowCallback(int shown) {
    // Loaded once into fn, so that a done which clears the pointer meanwhile cannot come between
    // the test and the call.
    if (StsDisplayMsgCallback fn = g_displayMsg.load()) fn(shown);
}

// Plain query over the status model: false (0) when there is none or it throws.
template <class Fn>
int Plain(Fn&& fn) {
    VQ4_EXIT_GATE(0);
    try {
        // A 0 can mean a plain no, no status model or an exception; the caller cannot tell these
        // apart.
        if (!MscSingleInstance<StsInfoBase>::Exists()) return 0;
        DgnStatusUser status;
        return fn(*status);
    } catch (...) {
        return 0;
    }
}

// Copies at most length - 1 bytes and always ends the text with a zero byte. With length 5,
// "teach-in" becomes "teac" plus the terminator. The length must be at least 1: with 0 the
// subtraction wraps round to a huge size, so callers reject 0 first.
void CopyText(const std::string& text, char* buffer, unsigned short length) {
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(length) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// Builds the status model first, then the message viewer, and sets g_initialised only when both
// steps are through. A second call without a done in between is refused and leaves the running
// state and its callback as they are.
int initStsInterfaceDLL(StsDisplayMsgCallback displayMsgFunction) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (g_initialised) return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            g_status = std::make_unique<StsVQ4Info>();
            if (VclWindows::InitMessageViewer() < 0) {
                // The model is dropped again, so that a failed init leaves nothing behind and may
                // be repeated.
                g_status.reset();
                return -3;
            }
            // Init can succeed without an installed viewer; the status queries work then, and only
            // the viewer's own state is reported as absent.
            g_messageViewer = VclWindows::IsInstalled();
            // Stored before the window callback is registered, so that the first notification
            // already finds the host's function.
            g_displayMsg = displayMsgFunction;
            VclWindows::MessageViewerSetWindowCallback(&stsWindowCallback);
            g_initialised = true;
            // Hands the exit handling a way to close this module. It comes after the flag is set,
            // because doneStsInterfaceDLL returns at once while g_initialised is false.
            MscExit::Started(MscExit::kStatusModule, [] { doneStsInterfaceDLL(); });
            return 0;
        },
        [] {
            // Undoes a start that broke off with an exception; g_messageViewer tells whether the
            // viewer had got far enough to need closing.
            if (g_messageViewer) VclWindows::DoneMessageViewer();
            g_messageViewer = false;
            g_status.reset();
            g_displayMsg = nullptr;
            g_initialised = false;
        });
}

int doneStsInterfaceDLL() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (!g_initialised) return vq4::kNotInitialised;
    // Cleared before anything is torn down: calls through vq4::Export are refused from here on,
    // and a repeated done returns kNotInitialised.
    g_initialised = false;
    MscExit::Done(MscExit::kStatusModule);
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            if (g_messageViewer) {
                // Detached before the viewer closes, so that closing its window no longer calls
                // back into the host.
                VclWindows::MessageViewerSetWindowCallback(nullptr);
                VclWindows::DoneMessageViewer();
            }
            g_messageViewer = false;
            g_status.reset();
            g_displayMsg = nullptr;
            return 0;
        },
        [] {
            // If closing the viewer threw, it is not tried again; the remaining state is still
            // dropped so that a new init starts from nothing.
            g_messageViewer = false;
            g_status.reset();
            g_displayMsg = nullptr;
        });
}

int stsIsConnect() {
    return Plain([](StsVQ4Info& s) { return s.IsConnected() ? 1 : 0; });
}

int stsError() {
    return Plain([](StsVQ4Info& s) { return s.HasError() ? 1 : 0; });
}

int stsAction() {
    return Plain([](StsVQ4Info& s) { return s.IsActionRunning() ? 1 : 0; });
}

int stsSFAreaChanged(int field) {
    // Valid fields are 0 to 15; any other number counts as not changed.
    if (field < 0 || field >= 16) return 0;
    return Plain([field](StsVQ4Info& s) { return s.IsSFAreaChanged(field) ? 1 : 0; });
}

int stsConfigChanged() {
    return Plain([](StsVQ4Info& s) { return s.IsConfigChanged() ? 1 : 0; });
}

// Returns a code and writes the matching mode text in the current language. Later tests overrule
// earlier ones: bit 2 gives 1, bit 3 gives 2 even if bit 2 is set too, and a running teach-in
// gives 4 and replaces the text key. Mode 3 with both bits set returns 2 with the text of "op-mode
// 3".
int stsGetOperationMode(char* text, unsigned short length) {
    return vq4::Export(kModule, g_initialised, [&] {
        if (!text || length == 0) return -3;
        if (!MscSingleInstance<StsInfoBase>::Exists()) return vq4::kNotInitialised;
        DgnStatusUser status;
        const uint8_t mode = status->GetOperationMode();
        std::string key;
        // Mode 0 has no text: the key stays empty and, without a teach-in, the caller gets an
        // empty string.
        if (mode != 0) key = "op-mode " + std::to_string(mode);
        int result = 0;
        if (status->GetStatusBit2()) result = 1;
        if (status->GetStatusBit3()) result = 2;
        if (DgnWindowHooks::IsTeachInRunning()) {
            result = 4;
            key = "teach-in";
        }
        // Emptied before the lookup, so that the buffer holds a valid string even when the lookup
        // throws.
        text[0] = '\0';
        if (!key.empty()) CopyText(LangReader::GetText("OPERATION_MODE", key), text, length);
        return result;
    });
}

int stsDisplaySFArea() {
    return vq4::Export(kModule, g_initialised, [] { return g_displaySFArea.load(); });
}

int stsSetDisplaySFArea() {
    return vq4::Export(kModule, g_initialised, [] {
        g_displaySFArea = 1;
        return 0;
    });
}

int stsResetDisplaySFArea() {
    return vq4::Export(kModule, g_initialised, [] {
        g_displaySFArea = 0;
        return 0;
    });
}

int stsConfigSource() {
    return vq4::Export(kModule, g_initialised, [] {
        DgnStatusUser status;
        return static_cast<int>(status->GetConfigSource());
    });
}

int stsGet190SF() {
    return vq4::Export(kModule, g_initialised, [] {
        DgnStatusUser status;
        return status->Is190SF() ? 1 : 0;
    });
}

int stsSet190SF(int on) {
    return vq4::Export(kModule, g_initialised, [on] {
        DgnStatusUser status;
        // Values other than 0 and 1 change nothing and still return 0.
        if (on == 0 || on == 1) status->Set190SF(on == 1);
        return 0;
    });
}

int stsGetDisplayMsg() {
    return vq4::Export(kModule, g_initialised, [] {
        DgnStatusUser status;
        return status->IsDisplayMsg() ? 1 : 0;
    });
}

// Keeps the stored flag and the viewer window in step: 0 clears the flag and closes the window, 1
// sets it and opens the window. Other values touch neither.
int stsSetDisplayMsg(int on) {
    return vq4::Export(kModule, g_initialised, [on] {
        DgnStatusUser status;
        if (on == 0) {
            status->SetDisplayMsg(false);
            VclWindows::MessageViewerCloseWindow();
        } else if (on == 1) {
            status->SetDisplayMsg(true);
            VclWindows::MessageViewerOpenWindow();
        }
        return 0;
    });
}

int stsGetMinSFDistance() {
    return vq4::Export(kModule, g_initialised, [] {
        if (!MscSingleInstance<StsInfoBase>::Exists()) return vq4::kNotInitialised;
        DgnStatusUser status;
        return static_cast<int>(status->GetMinSFDistance());
    });
}

int stsGetMaxPSFDistance() {
    return vq4::Export(kModule, g_initialised, [] {
        if (!MscSingleInstance<StsInfoBase>::Exists()) return vq4::kNotInitialised;
        DgnStatusUser status;
        return static_cast<int>(status->GetEffectiveMaxPSFDistance());
    });
}

int stsExistMessageDialog() {
    return vq4::Export(kModule, g_initialised, [] {
        if (!g_messageViewer) return vq4::kNotInitialised;
        return VclWindows::MessageViewerIsWindowOpen() == 1 ? 1 : 0;
    });
}

// Adds up two independent marks: 2 when either PSF flag is set, 1 when either OSF flag is set.
// Both together give 3 and a text that names psf first, then osf; 0 leaves the text empty.
int stsGetVq4SfStatus(char* text, unsigned short length) {
    return vq4::Export(kModule, g_initialised, [&] {
        if (!text || length == 0) return -3;
        if (!MscSingleInstance<StsInfoBase>::Exists()) return vq4::kNotInitialised;
        DgnStatusUser status;
        int result = 0;
        if (status->IsPSFFlag1() || status->IsPSFFlag2()) result = 2;
        if (status->IsOSFFlag1() || status->IsOSFFlag2()) result += 1;
        text[0] = '\0';
        std::string out;
        if (result == 1) out = LangReader::GetText("OPERATION_MODE", "osf");
        if (result == 2) out = LangReader::GetText("OPERATION_MODE", "psf");
        if (result == 3)
            out = LangReader::GetText("OPERATION_MODE", "psf") + ", " +
                  LangReader::GetText("OPERATION_MODE", "osf");
        if (result != 0) CopyText(out, text, length);
        return result;
    });
}

int stsGetSelectedSF(unsigned short* field1, unsigned short* field2) {
    return vq4::Export(kModule, g_initialised, [&] {
        if (!field1 || !field2) return -3;
        if (!MscSingleInstance<StsInfoBase>::Exists()) return vq4::kNotInitialised;
        DgnStatusUser status;
        *field1 = status->GetSelectedField1();
        *field2 = status->GetSelectedField2();
        return 0;
    });
}

int stsPrintMessage(const char* key) {
    return vq4::Export(kModule, g_initialised, [key] {
        if (!key) return -3;
        VclWindows::MessageViewerAddMessage(key);
        return 0;
    });
}

// Reads the distances and the dust zones behind a progress window, then shows the dialog modally.
// The zones stay in g_zones afterwards, where stsToleranceZone looks them up.
int stsShowStatusInfoDialog(unsigned short* minSFDistance, unsigned short* maxPSFDistance,
                            int withButtons) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (!g_initialised) return vq4::kNotInitialised;
    // Declared outside the guarded body, because the failure handler needs both to clear up.
    std::unique_ptr<DgnWindowHooks::StatusInfoDialog> dialog;
    bool progressOpen = false;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            VclWindows::InitProgressDialog("GET_VQ_STATUS_INFO");
            progressOpen = true;
            // Without a registered factory no dialog appears, but the values are still read and
            // handed back.
            if (auto factory = DgnWindowHooks::GetStatusInfoDialogFactory())
                dialog = factory("sk-data");
            try {
                vqDgnStoreVQID();
                vqReadSFDistanceValues(minSFDistance, maxPSFDistance);
                {
                    std::lock_guard<std::mutex> lock(g_zonesMutex);
                    // Old zones go before the new read, so that a failed read leaves none rather
                    // than those of an earlier one.
                    g_zones.clear();
                }
                DgnVQ4Diagnosis::DustToleranceZones zones;
                {
                    auto diagnosis = MscSingleInstance<DgnVQ4Diagnosis>::GetUser();
                    // Read into a local without holding the lock; g_zonesMutex is held only for
                    // the copy, so stsToleranceZone need not wait for the diagnosis.
                    diagnosis->ReadDustToleranceZones(zones);
                }
                std::lock_guard<std::mutex> lock(g_zonesMutex);
                g_zones = zones;
            } catch (...) {
                // The progress window goes before the failure is reported.
                progressOpen = false;
                // The flag is already false here, so the failure handler will not close the
                // progress window a second time.
                VclWindows::DoneProgressDialog();
                throw;
            }
            progressOpen = false;
            VclWindows::DoneProgressDialog();
            // The lock ended with the try block, so zones can be looked up while the dialog is
            // open.
            if (dialog) dialog->ShowModal(withButtons != 0);
            dialog.reset();
            return 0;
        },
        [&] {
            if (progressOpen) VclWindows::DoneProgressDialog();
            dialog.reset();
        });
}

int stsToleranceZone(unsigned short distance, int withDust) {
    VQ4_EXIT_GATE(-1);  // no zone, as before any were read
    return vq4::Guard<int>(kModule, -1, [&] {
        std::lock_guard<std::mutex> lock(g_zonesMutex);
        // Only the low byte of withDust counts, and only the value 1 means with dust: 0x101 does,
        // 2 does not.
        return DgnVQ4Diagnosis::FindDustTolerance(distance, g_zones, (withDust & 0xFF) == 1);
    });
}

// Returns 4 for range type 3 and 2 for other range types. Without a status model the answer is
// also 2, whereas an exception gives 0.
int stsGetVQType() {
    VQ4_EXIT_GATE(2);
    return vq4::Guard<int>(kModule, 0, [] {
        if (!MscSingleInstance<StsInfoBase>::Exists()) return 2;
        DgnStatusUser status;
        return status->GetRangeType() == 3 ? 4 : 2;
    });
}

int stsIsApplicationAvailable(int applicationCode) {
    return Plain([applicationCode](StsVQ4Info& s) {
        return s.IsApplicationAvailable(applicationCode) ? 1 : 0;
    });
}

int stsIsRefcontAvailable() {
    return Plain([](StsVQ4Info& s) { return s.IsApplicationAvailable(kRefcontCode) ? 1 : 0; });
}

int stsMemorizeFwVersion(const char* version) {
    VQ4_EXIT_GATE(vq4::kException);
    return vq4::Guard<int>(kModule, vq4::kException, [version] {
        DgnStatusUser status;
        // A null version is passed on as an empty text.
        status->MemorizeFwVersion(version ? version : "");
        return 0;
    });
}

int stsIsValidDiagnosticsValue(int diagnosisId) {
    return Plain(
        [diagnosisId](StsVQ4Info& s) { return s.IsValidDiagnosticsValue(diagnosisId) ? 1 : 0; });
}

int stsGetNrOfProtectedAreaCouples() {
    return Plain([](StsVQ4Info& s) { return s.GetNrOfProtectedAreaCouples(); });
}

int stsGetNrOfProtectedAreas() {
    return Plain([](StsVQ4Info& s) { return s.GetNrOfProtectedAreas(); });
}
