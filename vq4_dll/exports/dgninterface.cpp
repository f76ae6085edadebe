// Interface module of the diagnosis.
#include "vq4/dgninterface.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "authority/ath_secret.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_scanner_limits.h"
#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "diagnosis/dgn_window_hooks.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_string.h"
#include "platform/vclwindowhooks.h"
#include "vq4/athdllinterface.h"

namespace {

constexpr const char* kModule = "src\\dgninterface";
// Besides a missing connection, this code also answers for a scanner that did not reply and for
// exceptions caught while a name, description or title is read.
constexpr int kNotConnected = -3;
// Given when athCheckAction does not grant the action. The exports that need a right ask for it
// before they touch the scanner or a file.
constexpr int kRefused = -6;
constexpr int kBadPassword = -7;

// The calibration look-up table is started and stopped only by callers that know the code:
// its low 16 bits with these bits inverted must give the constant.
constexpr uint16_t kAccessMask = 0xA55A;
constexpr uint16_t kAccessConstant = 0x1E2D;

// Becomes true only after all three objects below exist. The exports hand it to vq4::Export or
// test it themselves, because their bodies use the objects without a null check.
std::atomic<bool> g_initialised{false};
std::unique_ptr<DgnVQ4ErrorList> g_errorList;
std::unique_ptr<DgnVQ4Diagnosis> g_diagnosis;
std::unique_ptr<DgnVQ4Manager> g_manager;

// The identity of the scanner last stored; lives as long as the library.
std::mutex g_identityMutex;
std::vector<uint8_t> g_storedIdentity;

// The texts handed out by vqDgnGetErrorList, valid until its next call.
std::mutex g_errorTextsMutex;
std::vector<std::string> g_errorTexts;
std::vector<const char*> g_errorTextPointers;

bool AccessCodeValid(int code) {
    return static_cast<uint16_t>((static_cast<uint32_t>(code) & 0xFFFFu) ^ kAccessMask) ==
           kAccessConstant;
}

// Only an answer of exactly 1 grants the action; every other result, error codes included, counts
// as a refusal.
bool Allowed(const char* action) {
    return athCheckAction(action) == 1;
}

// The manager's value read by id, as bytes.
std::vector<uint8_t> Read(uint16_t id, uint16_t element = 0) {
    // Uses g_manager without a check, so callers must have seen g_initialised first. They also
    // have to be ready for exceptions, as nothing is caught here.
    return g_manager->ReadValue(id, element);
}

// A scanner text into a caller's buffer: bytes up to the first zero, at most length - 1.
int CopyScannerText(const std::vector<uint8_t>& bytes, char* buffer, unsigned int length) {
    // The buffer is not touched for an empty text, so the caller must have cleared it beforehand,
    // as ReadSystemText does.
    if (bytes.empty() || bytes[0] == 0) return 0;
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    // Needs a length of at least 1, because the unsigned length - 1 would wrap round at 0 and lift
    // the limit. With length 5 and an 8-character text, n becomes 4 and the zero goes to
    // buffer[4].
    n = std::min<size_t>(n, length - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = '\0';
    return 0;
}

// System name (1) or description (2) of the connected scanner; -3 for every failure.
int ReadSystemText(uint16_t id, char* buffer, unsigned int length) {
    // A null or zero-sized buffer is answered with 0 and no text, before any state is checked.
    if (!buffer || length == 0) return 0;
    // Cleared before the first possible failure, so the buffer holds a terminated string on every
    // path that follows. vqDgnGetApplicationTitle relies on this: it ignores the return code and
    // looks at the first character only.
    buffer[0] = '\0';
    MscExit::Call call;
    if (call.Refused()) return vq4::kNotInitialised;
    if (!g_initialised) return vq4::kNotInitialised;
    try {
        if (!dgnIsConnected()) return kNotConnected;
        return CopyScannerText(Read(id), buffer, length);
    } catch (...) {
        buffer[0] = '\0';
        return kNotConnected;
    }
}

void DeleteObjects() {
    // The hook holds a plain pointer to the list, so it is withdrawn before the list is destroyed;
    // otherwise it would be left pointing at freed memory.
    DgnWindowHooks::SetErrorList(nullptr);
    g_errorList.reset();
    g_diagnosis.reset();
    g_manager.reset();
}

// The password rule of the password dialog: 6 to 8 characters of 0-9, A-Z and blank.
bool PasswordFollowsRule(const std::string& password) {
    // Lower case fails the character test below, so callers convert to upper case first. "ABC 12"
    // passes with 6 characters, while "ABC12" is too short with 5.
    if (password.size() < 6 || password.size() > 8) return false;
    for (char c : password)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ')) return false;
    return true;
}

}  // namespace

int initVqDiagnosisDLL() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (g_initialised) return 0;
    // Without a link object the call fails. With a link that exists but is not initialised it
    // returns 0 and creates nothing; g_initialised then stays false, so a later call tries again.
    if (!DgnLink::Exists()) return vq4::kNotInitialised;
    if (!DgnLink::IsInitialized()) return 0;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            // The nothrow form yields null when memory is short, and the three results are tested
            // together below. If one is missing, DeleteObjects removes those that were created.
            g_errorList.reset(new (std::nothrow) DgnVQ4ErrorList());
            g_diagnosis.reset(new (std::nothrow) DgnVQ4Diagnosis());
            g_manager.reset(new (std::nothrow) DgnVQ4Manager());
            {
                std::lock_guard<std::mutex> lock(g_identityMutex);
                // A new session starts without a remembered identity. Until vqDgnStoreVQID has
                // run, vqDgnCompareVQID reports any non-empty identity as different.
                g_storedIdentity.clear();
            }
            if (!g_errorList || !g_diagnosis || !g_manager) {
                DeleteObjects();
                return vq4::kNotInitialised;
            }
            // Only the address is passed on; g_errorList keeps ownership, and DeleteObjects takes
            // the address back.
            DgnWindowHooks::SetErrorList(g_errorList.get());
            g_initialised = true;
            // Hands the exit handling a way to shut this module down if the host has not done so
            // itself. doneVqDiagnosisDLL reports back with MscExit::Done.
            MscExit::Started(MscExit::kDiagnosis, [] { doneVqDiagnosisDLL(); });
            return 0;
        },
        [] {
            // Brings the module back to its state before the call after an exception, so
            // initialisation can be tried again.
            DeleteObjects();
            g_initialised = false;
        });
}

int doneVqDiagnosisDLL() {
    VQ4_EXIT_GATE(0);
    if (!g_initialised) return 0;
    MscExit::Done(MscExit::kDiagnosis);
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        DeleteObjects();
        {
            // Pointers obtained from vqDgnGetErrorList end here too, not only at its next call.
            // The stored identity is left alone and is cleared by the next initialisation.
            std::lock_guard<std::mutex> lock(g_errorTextsMutex);
            g_errorTexts.clear();
            g_errorTextPointers.clear();
        }
        g_initialised = false;
        return 0;
    });
}

int vqDgnLoadDiagnosis() {
    return vq4::Export(kModule, g_initialised, [] {
        VclWindows::InitProgressDialog("LOAD_DIAGNOSIS_FROM_VQ");
        VclWindows::DoneProgressDialog();
        return 0;
    });
}

// Copies one value, found by its name, as text into the caller's buffer. The copy stops at the
// first zero byte, at the end of the value or at the end of the buffer, and a value that is too
// long is cut without an error code.
int vqDgnGetDiagnosisValue(const char* name, unsigned short element, char* buffer, int length) {
    return vq4::Export(kModule, g_initialised, [&] {
        // A length of at least 1 is required for buffer[size - 1] below to lie inside the buffer.
        if (!name || !buffer || length < 1)
            throw std::invalid_argument("vqDgnGetDiagnosisValue: no name or no buffer");
        // The name is resolved before the right is checked, because the id decides whether a right
        // is needed at all.
        const uint16_t id = g_manager->GetValueId(name);
        // The same right as the file of all values: one value at a time is the same data.
        // The identity stays open, as the diagnosis window shows it at every level.
        if (!DgnVQ4Manager::IsIdentityValue(id) && !Allowed("LOAD_DIAGNOSIS_FROM_VQ"))
            return kRefused;
        std::vector<uint8_t> bytes = Read(id, element);
        const size_t size = static_cast<size_t>(length);
        size_t n = 0;
        while (n < bytes.size() && n < size && bytes[n] != 0) {
            buffer[n] = static_cast<char>(bytes[n]);
            ++n;
        }
        // Clears the whole rest of the buffer, so nothing of its earlier content remains behind
        // the text. When the text filled the buffer, this clears 0 bytes and the next line
        // overwrites the last character: length 4 and "ABCDEF" give "ABC".
        std::memset(buffer + n, 0, size - n);
        buffer[size - 1] = '\0';
        return 0;
    });
}

// The file holds every value, so it needs the right that a single value beyond the identity
// needs (vqDgnGetDiagnosisValue).
int vqDgnStoreDiagnosisValuesToFile(const char* fileName) {
    return vq4::Export(kModule, g_initialised, [fileName] {
        // Checked before the name and before the file is opened, so a refused call leaves the disk
        // as it was.
        if (!Allowed("LOAD_DIAGNOSIS_FROM_VQ")) return kRefused;
        if (!fileName) return -3;
        MscFileWriter file(fileName);
        if (!file.IsOpen()) return -3;
        g_manager->WriteReport(file.Stream());
        // Writing the report is not enough for success; the result depends on Commit.
        return file.Commit() ? 0 : -3;
    });
}

int vqDgnStoreErrorListToFile(const char* fileName) {
    return vq4::Export(kModule, g_initialised, [fileName] {
        // Held from the count to the commit, so the list tested for entries is the same one that
        // is written.
        MscLockGuard lock(g_errorList->GetLock());
        const std::string name = fileName ? fileName : "";
        MscFileWriter file(name);
        if (!file.IsOpen()) throw DgnErrorListExceptions::EX_CannotCreateFile(name);
        // An empty list still goes through Commit and returns 0; it just writes no text and no
        // closing line break.
        if (g_errorList->GetCount() > 0) {
            g_errorList->WriteToStream(file.Stream());
            file.Stream() << "\n";
        }
        if (!file.Commit()) throw DgnErrorListExceptions::EX_CannotCreateFile(name);
        return 0;
    });
}

// A scanner that did not answer is no success: the list stayed as it was.
int vqDgnLoadErrorList() {
    return vq4::Export(kModule, g_initialised,
                       [] { return g_errorList->ReadFromDevice() < 0 ? kNotConnected : 0; });
}

int vqDgnLoadErrorListWithTimestamp() {
    return vq4::Export(kModule, g_initialised, [] {
        // The setting belongs to the list object and is not taken back after the read, so it is
        // still in force when vqDgnLoadErrorList is called later.
        g_errorList->SetWithTimestamp(1);
        return g_errorList->ReadFromDevice() < 0 ? kNotConnected : 0;
    });
}

int vqDgnDeleteErrorList() {
    return vq4::Export(kModule, g_initialised, [] {
        // Clearing the list on the scanner needs a right, whereas the two load functions above
        // need none.
        if (!Allowed("CLEAR_ERRORBUFFER_AT_VQ")) return kRefused;
        return g_errorList->ClearOnDevice() < 0 ? kNotConnected : 0;
    });
}

// Gives the caller an array of report texts that this module owns, so the caller must not free it.
// An empty list gives a count of 0 and a null array. A later call from any thread replaces the
// texts, so callers have to copy what they want to keep.
int vqDgnGetErrorList(const char* const** list, unsigned short* count) {
    return vq4::Export(kModule, g_initialised, [&] {
        if (!list || !count) throw std::invalid_argument("vqDgnGetErrorList: null output");
        std::lock_guard<std::mutex> lock(g_errorTextsMutex);
        DgnVQ4ErrorList::Iterator it(*g_errorList);
        // Collected in a local vector first, so the texts handed out earlier stay in place while
        // the entries are still being read.
        std::vector<std::string> texts;
        try {
            DgnVQ4ErrorItem item;
            while (it.HasNext()) {
                it.Next(item);
                texts.push_back(item.GetReportText());
            }
            g_errorTexts = std::move(texts);
            g_errorTextPointers.clear();
            // The pointers are taken only when the vector is complete. While it grows its strings
            // can move, and a short string may keep its characters inside the string object, so a
            // pointer taken earlier could dangle.
            for (const auto& text : g_errorTexts) g_errorTextPointers.push_back(text.c_str());
        } catch (const std::bad_alloc&) {
            // Both vectors are emptied together, so no pointer is left without its text. The
            // outputs are not written in this case.
            g_errorTexts.clear();
            g_errorTextPointers.clear();
            return -3;
        }
        *count = static_cast<unsigned short>(g_errorTexts.size());
        *list = g_errorTextPointers.empty() ? nullptr : g_errorTextPointers.data();
        return 0;
    });
}

// Writes the current list straight to the caller's stream. No copy is kept, so unlike
// vqDgnGetErrorList there is nothing whose lifetime the caller must watch.
int vqDgnGetErrorListToStream(VqDgnOutputStream* stream) {
    return vq4::Export(kModule, g_initialised, [stream] {
        if (!stream) throw std::invalid_argument("vqDgnGetErrorListToStream: no stream");
        g_errorList->WriteToStream(*stream);
        return 0;
    });
}

int vqDgnWindowCheckAdjustment() {
    return vq4::Export(kModule, g_initialised, [] {
        auto show = DgnWindowHooks::GetWindowSupervisionDialog();
        // No registered dialog and a dialog that returns a negative value give the same code, -4.
        // The pointer is fetched once into show, so the one tested is the one called.
        if (!show || show() < 0) return -4;
        return 0;
    });
}

int vqDgnResetVQ() {
    return vq4::Export(kModule, g_initialised, [] {
        if (!Allowed("RESET_VAQUOLEX")) return kRefused;
        VclWindows::InitProgressDialog("RESET_VAQUOLEX");
        try {
            g_manager->ResetScanner();
        } catch (...) {
            // The dialog has to be closed on the failure path too, or it would stay open after a
            // failed reset. The exception then travels on, so the caller still gets the error.
            VclWindows::DoneProgressDialog();
            throw;
        }
        VclWindows::DoneProgressDialog();
        return 0;
    });
}

int vqDgnResetVQWithoutProgressDialog() {
    return vq4::Export(kModule, g_initialised, [] {
        // Asks for the same right as vqDgnResetVQ; the two differ only in the progress dialog.
        if (!Allowed("RESET_VAQUOLEX")) return kRefused;
        g_manager->ResetScanner();
        return 0;
    });
}

int vqDgnGetVQName(char* buffer, unsigned int length) {
    return ReadSystemText(1, buffer, length);
}

int vqDgnGetVQDescription(char* buffer, unsigned int length) {
    return ReadSystemText(2, buffer, length);
}

int vqDgnGetApplicationTitle(char* buffer, unsigned int length) {
    if (!buffer || length == 0) return 0;
    buffer[0] = '\0';
    MscExit::Call call;
    if (call.Refused()) return vq4::kNotInitialised;
    if (!g_initialised) return vq4::kNotInitialised;
    try {
        std::string title;
        // With a connection the title is the name, followed by " - " and the description if there
        // is one: "Unit" and "Lab 2" give "Unit - Lab 2". Without a connection it is the headline
        // of the main panel.
        if (dgnIsConnected()) {
            char name[100];
            char description[100];
            // The return code can be ignored, since a failed read leaves an empty string. An empty
            // name skips the description and leads to the headline below.
            vqDgnGetVQName(name, sizeof name);
            if (name[0] != '\0') {
                title = name;
                vqDgnGetVQDescription(description, sizeof description);
                if (description[0] != '\0') title += std::string(" - ") + description;
            }
        } else {
            title = LangReader::GetHeadline("MAIN_PANEL");
        }
        if (title.empty()) title = LangReader::GetHeadline("MAIN_PANEL");
        // Leaves room for the closing zero: a 12-character title in a buffer of 8 is cut to 7
        // characters.
        const size_t n = std::min<size_t>(title.size(), length - 1);
        std::memcpy(buffer, title.data(), n);
        buffer[n] = '\0';
        return 0;
    } catch (...) {
        buffer[0] = '\0';
        return kNotConnected;
    }
}

void vqDgnStoreVQID() {
    MscExit::Call call;
    if (call.Refused() || !g_initialised) return;
    vq4::Guard<int>(kModule, vq4::kException, [] {
        // Read before the lock is taken, so the mutex is not held while the manager fetches the
        // value. If the read throws, the identity stored before stays valid.
        std::vector<uint8_t> identity = Read(12);
        std::lock_guard<std::mutex> lock(g_identityMutex);
        g_storedIdentity = std::move(identity);
        return 0;
    });
}

// Returns 1 when value 12 equals the bytes kept by vqDgnStoreVQID. A 0 does not prove that another
// scanner is connected: it also stands for a module that is not initialised and for exceptions
// outside EX_Base.
int vqDgnCompareVQID() {
    MscExit::Call call;
    if (call.Refused() || !g_initialised) return 0;
    try {
        const std::vector<uint8_t> identity = Read(12);
        std::lock_guard<std::mutex> lock(g_identityMutex);
        return identity == g_storedIdentity ? 1 : 0;
    } catch (const EX_Base& ex) {
        reportException(ex, kModule, __LINE__);
        // Only an EX_Base is told apart from a mismatch.
        return -1;
    } catch (const std::exception& ex) {
        reportStdException(ex, kModule, __LINE__);
        return 0;
    } catch (...) {
        EX_NotDefined nd(kModule, __LINE__);
        reportException(nd, nullptr, 0);
        return 0;
    }
}

int vqReadSFDistanceValues(unsigned short* minSFDistance, unsigned short* maxPSFDistance) {
    return vq4::Export(kModule, g_initialised, [&] {
        if (!dgnIsConnected()) return kNotConnected;
        const DgnScannerLimits limits = dgnReadScannerLimits();
        // Each output is optional; a null pointer just skips that value.
        if (minSFDistance) *minSFDistance = limits.minSFDistance;
        if (maxPSFDistance) *maxPSFDistance = limits.maxPSFDistance;
        return 0;
    });
}

int vqDgnSetOutputParameter(int start, int stop, int resolution) {
    return vq4::Export(kModule, g_initialised, [=] {
        // The casts keep the low 16 bits only, so callers have to stay within 0 to 65535: 70000
        // would arrive as 4464.
        g_manager->SetOutputParameter(static_cast<uint16_t>(start), static_cast<uint16_t>(stop),
                                      static_cast<uint16_t>(resolution));
        return 0;
    });
}

// The scanner's line rate is part of its configuration; no action of its own guards it.
int vqDgnSetBaudrate(int value) {
    return vq4::Export(kModule, g_initialised, [value] {
        if (!Allowed("CHANGE_CONFIG")) return kRefused;
        g_manager->SetBaudrate(static_cast<uint16_t>(value));
        return 0;
    });
}

// The field limits a scanner reported are its own: the library checks every field against them,
// so only the maker's level may set others, connected or not, as a line drop must not open the
// door. Before any scanner reported them, the host sets them from the device info file.
namespace {
bool MayReplaceScannerLimits() {
    DgnStatusUser status;
    // The right is asked for only once limits from a scanner are present; before that the first
    // test alone decides.
    return !status->HasScannerLimits() || Allowed("CHANGE_PRODUCTION_PARAM");
}
}  // namespace

int vqDgnSetSFDistances(int minSFDistance, int maxPSFDistance) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!MayReplaceScannerLimits()) return kRefused;
        DgnStatusUser status;
        status->SetSFDistances(static_cast<uint16_t>(minSFDistance),
                               static_cast<uint16_t>(maxPSFDistance));
        return 0;
    });
}

int vqDgnSetMaxPSFDistance(int maxPSFDistance) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!MayReplaceScannerLimits()) return kRefused;
        DgnStatusUser status;
        // Both distances are set by one call, so the present minimum is read and written back to
        // change the maximum alone.
        status->SetSFDistances(status->GetMinSFDistance(), static_cast<uint16_t>(maxPSFDistance));
        return 0;
    });
}

int vqDgnSetMaxOSFDistance(int maxOSFDistance) {
    return vq4::Export(kModule, g_initialised, [=] {
        DgnStatusUser status;
        status->SetMaxOSFDistance(static_cast<uint16_t>(maxOSFDistance));
        return 0;
    });
}

int vqDgnGetMaxOSFDistance(unsigned short* maxOSFDistance) {
    return vq4::Export(kModule, g_initialised, [=] {
        DgnStatusUser status;
        if (maxOSFDistance) *maxOSFDistance = status->GetMaxOSFDistance();
        return 0;
    });
}

int vqDgnReadDeviceType(unsigned short* type, unsigned short* version) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!dgnIsConnected()) return kNotConnected;
        // An answer of another size delivers no words: both read as 0.
        uint16_t t = 0, v = 0;
        g_manager->ReadDeviceType(&t, &v);
        if (type) *type = t;
        if (version) *version = v;
        return 0;
    });
}

int vqDgnSetDeviceType(int type, int version) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!Allowed("SET_DEVICE_TYPE")) return kRefused;
        g_manager->SetDeviceType(static_cast<uint16_t>(type), static_cast<uint16_t>(version));
        return 0;
    });
}

int vqDgnSetAutoRebootType(int on) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!Allowed("SET_AUTO_REBOOT_TYPE")) return kRefused;
        // Only the low 16 bits of the argument count, so 0x10000 means off. The two words are
        // bitwise complements of each other.
        g_manager->SetAutoRebootType((on & 0xFFFF) != 0 ? 0x8787 : 0x7878);
        return 0;
    });
}

// Reads the feature word and brings the shared status in line with it, unlike
// vqDgnGetAdditionalFeature, which leaves the status alone.
int vqDgnGetAdditionalFeatureAndSetStsInfo(int* value) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!value) throw std::invalid_argument("vqDgnGetAdditionalFeatureAndSetStsInfo: no value");
        if (!dgnIsConnected()) return kNotConnected;
        DgnStatusUser status;
        // The word is requested only if the status lists value 41 as valid. Otherwise the status
        // entry is reset and the caller gets -1, still with return code 0.
        if (status->IsValidDiagnosticsValue(41)) {
            int word = -1;  // stays unknown after an answer of another size
            g_manager->GetAdditionalFeature(&word);
            *value = word;
            status->SetAdditionalFeature(word);
        } else {
            status->ResetAdditionalFeature();
            *value = -1;
        }
        return 0;
    });
}

int vqDgnGetAdditionalFeature(int* value) {
    return vq4::Export(kModule, g_initialised, [=] {
        // The starting value -1 is what the caller sees if the manager delivers no word.
        int word = -1;
        g_manager->GetAdditionalFeature(&word);
        if (value) *value = word;
        return 0;
    });
}

int vqDgnSetAdditionalFeature(int value) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!Allowed("SET_ADDITIONAL_FEATURE")) return kRefused;
        g_manager->SetAdditionalFeature(static_cast<uint32_t>(value));
        return 0;
    });
}

int vqDgnGetFirmwareFeature(int* value) {
    return vq4::Export(kModule, g_initialised, [=] {
        int word = -1;
        g_manager->GetFirmwareFeature(&word);
        if (value) *value = word;
        return 0;
    });
}

int vqDgnSetPassword(unsigned short slot, const char* password) {
    return vq4::Export(kModule, g_initialised, [=] {
        if (!Allowed("CHANGE_PASSWORD")) return kRefused;
        if (!dgnIsConnected()) return kNotConnected;
        // A null password becomes an empty text, which fails the length rule and ends in
        // kBadPassword.
        std::string text = password ? password : "";
        // Has to come before the rule check, which knows capitals only: "abc123" is tested and
        // written as "ABC123".
        mscToUpper(text);
        if (!PasswordFollowsRule(text)) {
            // This copy holds the password in clear, so it is wiped on each way out: after a
            // broken rule, after a failed write and after success.
            AthSecret::Wipe(text);
            return kBadPassword;
        }
        try {
            g_manager->WriteValue(9, text, slot);
        } catch (...) {
            AthSecret::Wipe(text);
            throw;
        }
        AthSecret::Wipe(text);
        return 0;
    });
}

int vqDgnCalActionLookUpTableStart(int accessCode) {
    // Tested before the module state, so a wrong code gives -5 even when the module is not
    // initialised.
    if (!AccessCodeValid(accessCode)) return -5;
    return vq4::Export(kModule, g_initialised, [] {
        g_manager->CalActionLookUpTableStart();
        return 0;
    });
}

int vqDgnCalActionLookUpTableStop(int accessCode) {
    if (!AccessCodeValid(accessCode)) return -5;
    // Passes on the manager's own result, whereas the start function returns 0 whenever the
    // manager did not throw.
    return vq4::Export(kModule, g_initialised,
                       [] { return g_manager->CalActionLookUpTableStop(); });
}

int vqDgnBeforLoading() {
    return vq4::Export(kModule, g_initialised, [] {
        g_manager->BeforeLoading();
        return 0;
    });
}

int vqDgnAfterLoading() {
    return vq4::Export(kModule, g_initialised, [] {
        g_manager->AfterLoading();
        return 0;
    });
}
