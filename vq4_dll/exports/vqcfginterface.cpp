// Interface module of the configuration: the VQ4 configuration manager behind flat exports.
#include "vq4/vqcfginterface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfgmanager/vq_cfg_manager_services.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "config/vq_cfg_config_data.h"
#include "contour/con_handle_table.h"
#include "contour/con_vq4_areas.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "diagnosis/dgn_window_hooks.h"
#include "foundation/exception_report.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_save_stream.h"
#include "link/ptk_interface.h"
#include "link/ptk_link_state.h"
#include "measure/teach_in_thread.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"
#include "vq4/dgninterface.h"
#include "vq4/stsinterface.h"

namespace {

constexpr const char* kModule = "src\\vqcfginterface";
// Positive, so an unchanged set can be told from a failure, whose codes are negative.
constexpr int kNothingToStore = 1;
constexpr int kNotStored = -3;
constexpr int kUnknownHandle = -4;
constexpr int kRightRefused = -11;
constexpr int kLoadedNotStored = -15;

using Manager = VqCfgVq4ConfigManager;
using VqCfgManagerServices::BoxIcon;

// Set after the manager is built and cleared after it is freed, so exports that test this flag may
// then use g_manager.
std::atomic<bool> g_started{false};
std::unique_ptr<Manager> g_manager;
// Atomic, and read once into a local by cfgManagerCallback, so clearing it cannot fall between the
// test and the call.
std::atomic<VqCfgConfirmCallback> g_host{nullptr};
// Owns the characters that vqCalcSFName returns; the next call of that function replaces them.
std::string g_nameResult;
// The thread gets a plain pointer to g_teachInArea, so the area has to exist before it and outlive
// it.
std::unique_ptr<TeachInThread> g_teachIn;
std::unique_ptr<ConVQ4ConfigArea> g_teachInArea;

template <class Body>
int Run(Body&& body) {
    return vq4::Export(kModule, g_started, std::forward<Body>(body));
}

// Reads a configuration file's content into the manager; a content not in the file's format, or
// a file of another kind, is the file's matter, refused with that reason.
void LoadFile(std::istream& reader) {
    // Just these two exceptions become refusals. The incompatibility exceptions pass through to
    // the handlers around the callers.
    try {
        g_manager->LoadFromStream(reader);
    } catch (const VqCfgConfigData::EX_InvalidFile&) {
        throw MscRefusal(kMscReasonBadContent);
    } catch (const VqCfgConfigData::EX_OtherKindOfFile&) {
        throw MscRefusal(kMscReasonOtherKind);
    }
}

// The progress window of one action; closed on every way out of the function that opened it.
class ProgressWindow {
  public:
    explicit ProgressWindow(const char* action) { VclWindows::InitProgressDialog(action); }
    ~ProgressWindow() { Close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    // May be called again without effect: open_ drops to false the first time, so the destructor
    // does nothing after an early Close.
    void Close() {
        if (open_) VclWindows::DoneProgressDialog();
        open_ = false;
    }

  private:
    bool open_ = true;
};

std::string Text(const char* id) {
    return LangReader::GetText("MESSAGE_MAINPANEL", id);
}

void InfoBox(const char* id) {
    VqCfgManagerServices::ShowMessageBox(BoxIcon::Information, id, Text(id));
}

void ErrorBox(const char* captionId, const std::string& text) {
    VqCfgManagerServices::ShowMessageBox(BoxIcon::Error, captionId, text);
}

// The manager's work runs refused when the level in force does not reach the action.
bool Allowed(const char* action) {
    return VqCfgManagerServices::IsActionAllowed(action);
}

bool NothingChanged(const Manager& m) {
    // All three must be clear. Data from a file counts as something to send even where it does not
    // differ from the scanner's.
    return !m.IsDataFromFile() && !m.IsNotInDevice() && !m.HasChangedVsDevice();
}

// The store exports open alike: refused without the action's right, the caller's arguments
// checked, an unchanged set said in a box instead of sent; body runs with the action's progress
// window open.
template <class CheckArguments, class Body>
int StoreExport(const char* action, const char* unchangedId, CheckArguments&& checkArguments,
                Body&& body) {
    // The order decides the result: without the right the caller gets -11 even with bad arguments,
    // and an unchanged set gives 1 before any progress window opens.
    return Run([&] {
        if (!Allowed(action)) return kRightRefused;
        checkArguments();
        if (NothingChanged(*g_manager)) {
            InfoBox(unchangedId);
            return kNothingToStore;
        }
        ProgressWindow progress(action);
        return body(progress);
    });
}

// Which incompatibilities a function turns into an error box and a result.
enum Incompatibility : unsigned {
    // Single bits, so that a caller can join them: kApplication | kRefcont is 2 + 4 = 6 and leaves
    // the version bit out.
    kVersion = 1u << 0,
    kApplication = 1u << 1,
    kRefcont = 1u << 2,
    kNoRefcont = 1u << 3,
    kAreaNumber = 1u << 4,
    kDistance = 1u << 5,
};

// Runs body; an incompatibility named in which closes the progress window, shows its error box
// with the caption of captionId and gives its result. Every other exception passes.
template <class Body>
int WithIncompatibilityBoxes(const char* captionId, unsigned which, ProgressWindow& progress,
                             Body&& body) {
    auto box = [&](const std::string& text, int result) {
        // Closed before the box, so the progress window does not stay up while the operator reads
        // the error.
        progress.Close();
        ErrorBox(captionId, text);
        return result;
    };
    try {
        return body();
    } catch (const VqCfgConfigManager::EX_IncompatibleVersion&) {
        // An incompatibility the caller did not name is thrown on unchanged, and no box appears.
        // The handlers below follow the same pattern with results from -6 to -10.
        if (!(which & kVersion)) throw;
        return box(Text("msg-incompatible-version"), -5);
    } catch (const VqCfgConfigManager::EX_IncompatibleApplication& ex) {
        if (!(which & kApplication)) throw;
        return box(
            Text("msg-incompatible-application") + "\n\n" +
                LangReader::GetDescription("MESSAGE_MAINPANEL", "msg-incompatible-application") +
                ex.GetApplicationName(),
            -6);
    } catch (const VqCfgConfigManager::EX_IncompatibleRefcont& ex) {
        if (!(which & kRefcont)) throw;
        // Which field holds it and how to take it out.
        std::string remedy = Text("msg-incompatible-refcont-remove");
        // Named as the field chooser names it, in the program's language.
        const std::string field =
            LangReader::GetText("MAIN_PANEL", "PSF") + " " + std::to_string(ex.GetField() / 2 + 1);
        // Two successive fields share one displayed number: fields 4 and 5 both give 3. The first
        // %1 is replaced; a text without it is shown as it stands.
        if (const size_t at = remedy.find("%1"); at != std::string::npos)
            remedy.replace(at, 2, field);
        return box(Text("msg-incompatible-refcont") + "\n\n" + remedy, -7);
    } catch (const VqCfgConfigManager::EX_IncompatibleNoRefcont&) {
        if (!(which & kNoRefcont)) throw;
        return box(Text("msg-incompatible-norefcont"), -8);
    } catch (const VqCfgConfigManager::EX_IncompatibleAreaNumber&) {
        if (!(which & kAreaNumber)) throw;
        return box(Text("msg-incompatible-areanumber"), -9);
    } catch (const VqCfgConfigManager::EX_IncompatiblePSFDistance&) {
        if (!(which & kDistance)) throw;
        return box(Text("msg-incompatible-psfdist"), -10);
    }
}

bool LinkExists() {
    return MscSingleInstance<PtkInterface>::Exists();
}

// The manager's confirmation hook: marks the exchange pending, then asks the operator program.
void cfgManagerCallback(VqCfgConfigManager* manager, int16_t* flags) {
    vq4::Guard<int>(kModule, 0, [&] {
        // Has to come before the question, because the operator program may answer through
        // vqCfgSetConfirmation from inside host, and a later reset would wipe out that answer.
        manager->ResetConfirmation();
        if (VqCfgConfirmCallback host = g_host.load()) host(flags);
        return 0;
    });
}

int TeachInRunningHook() {
    return vqCfgTeachInRunning();
}

void DeleteTeachIn() {
    // The thread object goes first, since it works on the area freed next.
    g_teachIn.reset();
    g_teachInArea.reset();
}

// Copies a text into the caller's buffer when it fits (terminator included).
int CopyText(const std::string& text, char** target, int length) {
    if (!target || !*target) throw std::invalid_argument("no text buffer given");
    // The text is never cut: ten characters need a length of 11, and with 10 the result is -3 and
    // the buffer stays untouched. A missing buffer throws instead.
    if (length < 0 || text.size() >= static_cast<size_t>(length)) return -3;
    std::memcpy(*target, text.c_str(), text.size() + 1);
    return 0;
}

std::string Safe(const char* text) {
    // Null becomes an empty text, because a std::string may not be built from a null pointer.
    return text ? text : "";
}

}  // namespace

// --- set-up ---------------------------------------------------------------------------------

int initVqCfgManagerDLL(const char* layoutPath, VqCfgConfirmCallback callback, int rangeLimit) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // A second init changes nothing, so the callback and range limit of the first stay in force.
    if (g_started) return 0;
    // Stored before the link checks, so it remains set when init returns without starting; done
    // clears it in that case too.
    g_host = callback;
    if (!LinkExists()) return vq4::kNotInitialised;
    // The link exists but is not up: the module cannot work yet and stays not started.
    if (!PtkLinkInitialized()) return 0;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            g_manager = std::make_unique<Manager>(Safe(layoutPath), &cfgManagerCallback,
                                                  static_cast<uint32_t>(rangeLimit));
            if (!g_manager) return vq4::kNotInitialised;
            // Raised only once the manager exists, because vqCfgIsDataValid and vqCfgValid test
            // this flag alone before they use the manager.
            g_started = true;
            DgnWindowHooks::SetTeachInRunning(&TeachInRunningHook);
            MscExit::Started(MscExit::kConfiguration, [] { doneVqCfgManagerDLL(); });
            return 0;
        },
        [] {
            // Undoes a start that failed half way, so that a later init can try again from the
            // beginning.
            g_manager.reset();
            g_started = false;
        });
}

int doneVqCfgManagerDLL() {
    VQ4_EXIT_GATE(0);
    if (!g_started) {
        g_host = nullptr;
        return 0;
    }
    // The use count is tested before anything is taken down, so a refused done leaves the module
    // running and can be repeated once the users are gone.
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        // A dialog still holding the manager would be left with a dangling object.
        if (MscSingleInstance<VqCfgConfigManager>::GetUseCount() != 0)
            throw MscSingleInstanceExceptions::EX_InstanceIsInUse(
                mscTypeName<VqCfgConfigManager>());
        // The thread must be stopped before DeleteTeachIn frees the area it fills.
        if (g_teachIn) g_teachIn->Stop();
        DeleteTeachIn();
        // Withdrawn so that the diagnosis no longer calls into this module once it is shut down.
        DgnWindowHooks::SetTeachInRunning(nullptr);
        g_manager.reset();
        g_started = false;
        g_host = nullptr;
        MscExit::Done(MscExit::kConfiguration);
        return 0;
    });
}

// --- transfer -------------------------------------------------------------------------------

int vqCfgStore() {
    return StoreExport(
        "STORE_CONFIG_TO_VQ", "msg-cfg-not-changed-transfer", [] {},
        [](ProgressWindow& progress) {
            // kVersion is not among the boxes here, so a version mismatch would pass on to Run as
            // an ordinary exception.
            return WithIncompatibilityBoxes(
                "MSG_ERROR_TRANSFER_CONFIG_DATA",
                kApplication | kRefcont | kNoRefcont | kAreaNumber | kDistance, progress, [&] {
                    const bool stored = g_manager->StoreToDevice(true);
                    // Leaves without reading the identity; the destructor of progress closes the
                    // window.
                    if (!stored) return kNotStored;
                    // The identity is read from the scanner too: the window stays until it is.
                    vqDgnStoreVQID();
                    progress.Close();
                    return 0;
                });
        });
}

int vqCfgLoad() {
    return Run([] {
        ProgressWindow progress("LOAD_CONFIG_FROM_VQ");
        // A version mismatch is the one incompatibility that gets a box here, with result -5. No
        // action right is asked for, unlike in the store functions.
        return WithIncompatibilityBoxes("MSG_OK_FETCH_CONFIG_DATA", kVersion, progress, [&] {
            g_manager->LoadFromDevice();
            // The identity is read from the scanner too: the window stays until it is.
            vqDgnStoreVQID();
            progress.Close();
            // Run after the load, so the display is set from the data just fetched.
            stsSetDisplaySFArea();
            return 0;
        });
    });
}

int vqCfgSetConfirmation(int answer) {
    return Run([answer] {
        // Only the low byte counts, and only 1 confirms: 257 is 0x101 and confirms, while 256 and
        // 2 reject.
        if ((answer & 0xFF) == 1) {
            g_manager->SetConfirmed();
        } else {
            g_manager->SetRejected();
            // The operator's choice, not a fault: the scanner drops the data and restarts.
            VclWindows::StatusViewerBeginAction("SCANNER_KEEPS_CONFIG");
            VclWindows::SetProgressAction("SCANNER_KEEPS_CONFIG");
        }
        return 0;
    });
}

// --- files ----------------------------------------------------------------------------------

int vqCfgStoreConfigDataToFile(const char* path) {
    return Run([path] {
        if (!path) return -3;
        MscSaveOFStream file(path, std::ios::out | std::ios::trunc, true);
        if (!file.good() || !file.IsOpen()) return -3;
        ProgressWindow progress("STORE_CONFIG_TO_FILE");
        g_manager->WriteToStream(file);
        progress.Close();
        // Buffered data may fail to reach the disk only at closing, so the state is tested after
        // Close and not before it.
        file.Close();
        if (file.fail()) throw std::runtime_error(std::string("cannot write the file ") + path);
        // Only a file known to be complete counts as saved.
        g_manager->BookSavedToFile();
        return 0;
    });
}

int vqCfgLoadConfigDataFromFile(const char* path) {
    return Run([path] {
        if (!Allowed("LOAD_CONFIG_FROM_FILE")) return kRightRefused;
        // Opened before the file is tried; the early returns below rely on its destructor to close
        // it.
        ProgressWindow progress("LOAD_CONFIG_FROM_FILE");
        std::ifstream file;
        // A null or unreadable path leaves the stream closed, and the next test turns that into
        // -3.
        if (path && mscFileReadable(path, kModule))
            file.open(path, std::ios::in | std::ios::binary);
        if (!file.is_open()) return -3;
        MscSaveIStream reader(file, true);
        if (!reader.IsOpen() || !reader.good()) return -3;
        // kNoRefcont is missing from this list, so that exception is not shown in a box here but
        // passes on to Run.
        return WithIncompatibilityBoxes(
            "MSG_ERROR_LOAD_CONFIG_DATA",
            kVersion | kApplication | kRefcont | kAreaNumber | kDistance, progress, [&] {
                LoadFile(reader);
                progress.Close();
                stsSetDisplaySFArea();
                return 0;
            });
    });
}

int vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(const char* path) {
    return Run([path] {
        // Asks for the right to store, not the one to load, because the data goes on to the
        // scanner.
        if (!Allowed("STORE_CONFIG_TO_VQ")) return kRightRefused;
        std::ifstream file;
        if (path && mscFileReadable(path, kModule))
            file.open(path, std::ios::in | std::ios::binary);
        if (!file.is_open()) return -3;
        MscSaveIStream reader(file, true);
        if (!reader.IsOpen() || !reader.good()) return -3;
        // Stands in for the error boxes: the exception is reported with its line and the same
        // codes from -5 to -10 are returned, but nothing is shown.
        auto reported = [](const EX_Base& ex, int line, int result) {
            reportException(ex, kModule, line);
            return result;
        };
        try {
            LoadFile(reader);
            // Both steps are inside the try, so an incompatibility found while loading or while
            // storing gives the same code. The result -15 says the file was loaded but did not
            // reach the scanner, unlike -3 for a file that could not be read.
            return g_manager->StoreToDevice(true) ? 0 : kLoadedNotStored;
        } catch (const VqCfgConfigManager::EX_IncompatibleVersion& ex) {
            return reported(ex, __LINE__, -5);
        } catch (const VqCfgConfigManager::EX_IncompatibleApplication& ex) {
            return reported(ex, __LINE__, -6);
        } catch (const VqCfgConfigManager::EX_IncompatibleRefcont& ex) {
            return reported(ex, __LINE__, -7);
        } catch (const VqCfgConfigManager::EX_IncompatibleNoRefcont& ex) {
            return reported(ex, __LINE__, -8);
        } catch (const VqCfgConfigManager::EX_IncompatibleAreaNumber& ex) {
            return reported(ex, __LINE__, -9);
        } catch (const VqCfgConfigManager::EX_IncompatiblePSFDistance& ex) {
            return reported(ex, __LINE__, -10);
        }
    });
}

// --- parameters and contours ----------------------------------------------------------------

int vqCfgSetParameter(const char* name, const char* value, unsigned char dataId) {
    return Run([&] {
        if (!name || !value) throw std::invalid_argument("vqCfgSetParameter: no name or value");
        const VqCfgConfigLayout::Parameter* p = g_manager->GetLayout().FindParameter(name);
        // Access 0 or 1 is refused with -11, and writing starts at 2. After that, 1 means written
        // and 0 not written.
        if (p && g_manager->GetParameterAccess(p) < 2) return kRightRefused;
        return g_manager->SetParameter(name, value, dataId) ? 1 : 0;
    });
}

int vqCfgGetParameter(const char* name, char* buffer, int length, unsigned char dataId) {
    return Run([&] {
        if (!name || !buffer || length < 1)
            throw std::invalid_argument("vqCfgGetParameter: no name or no buffer");
        std::string text;
        // The buffer is left as it was when the parameter cannot be read.
        if (!g_manager->GetParameter(name, text, dataId)) return 0;
        // The value may carry a NUL inside it; the text ends at the first one, as a C caller would
        // read it.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        // A long value is cut and still returns 1: with length 4, the value 12345 arrives as 123.
        const size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return 1;
    });
}

int vqCfgSetContourParameter(const char* name, int field, uint32_t handle, unsigned char dataId) {
    return Run([&] {
        if (!ConHandles::IsInitialised()) return -3;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        // A separate code from the -3 above, which says that the handle table itself is not set
        // up.
        if (!area) return kUnknownHandle;
        const std::string fieldName = Safe(name);
        // The outline is read-only as a parameter; its change level guards the contour.
        const VqCfgConfigLayout::Parameter* outline =
            g_manager->GetLayout().FindParameter(fieldName + ".outline");
        uint16_t level = 0;
        // Refused also when the current level cannot be determined. With a change level of 3,
        // level 2 is refused and level 3 may write.
        if (outline &&
            (!VqCfgManagerServices::GetCurrentLevel(level) || outline->GetChangeLevel() > level))
            return kRightRefused;
        const bool written =
            g_manager->SetContour(fieldName, static_cast<uint16_t>(field), *area, dataId);
        // Refreshed whether or not the contour was written.
        stsSetDisplaySFArea();
        return written ? 1 : 0;
    });
}

int vqCfgGetContourParameter(int field, uint32_t handle, unsigned char dataId) {
    return Run([&] {
        if (!ConHandles::IsInitialised()) return -3;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        // The contour is read into the area behind the caller's handle, so the caller sees it
        // there; 1 means it was read.
        return g_manager->GetContour(static_cast<uint16_t>(field), *area, dataId) ? 1 : 0;
    });
}

// --- standard configuration, validity, fields -----------------------------------------------

int vqCfgSetStandardConfig() {
    return Run([] {
        if (!Allowed("SET_STANDARD_CONFIG")) return kRightRefused;
        const bool set = g_manager->SetStandardConfiguration();
        stsSetDisplaySFArea();
        // Here 0 is success and 1 failure, the reverse of the parameter and contour exports. This
        // function works on the manager's data; the scanner's own standard configuration is set
        // further below.
        return set ? 0 : 1;
    });
}

int vqCfgIsDataValid() {
    VQ4_EXIT_GATE(0);
    if (!g_started) return 0;
    // An exception also gives 0, so a failed check reads as invalid data.
    return vq4::Guard<int>(kModule, 0, [] { return g_manager->IsDataValid() ? 1 : 0; });
}

int vqCfgSetDataInValid() {
    return Run([] {
        g_manager->SetDataInvalid();
        return 0;
    });
}

int vqCfgStoreChangedSF() {
    return StoreExport(
        "STORE_SF_TO_VQ", "msg-sf-not-changed-transfer", [] {},
        [](ProgressWindow& progress) {
            const bool stored = g_manager->StoreChangedSFs();
            // No incompatibility boxes here, so the window can close as soon as the store returns;
            // an exception leaves that to the destructor.
            progress.Close();
            if (!stored) return kNotStored;
            vqDgnStoreVQID();
            return 0;
        });
}

int vqCfgStoreCheckedSF(const unsigned char* selection, unsigned short count) {
    auto checkSelection = [&] {
        // No selection is accepted with a count of 0. The throw happens before the change test and
        // before any window opens.
        if (!selection && count > 0)
            throw std::invalid_argument("vqCfgStoreCheckedSF: no selection");
    };
    return StoreExport("STORE_SF_TO_VQ", "msg-sf-not-changed-transfer", checkSelection,
                       [&](ProgressWindow& progress) {
                           std::vector<bool> list(count);
                           // Any non-zero byte selects the field: 0, 2, 1 becomes false, true,
                           // true.
                           for (unsigned short i = 0; i < count; ++i) list[i] = selection[i] != 0;
                           return WithIncompatibilityBoxes(
                               "MSG_ERROR_TRANSFER_SF_DATA",
                               kRefcont | kNoRefcont | kAreaNumber | kDistance, progress, [&] {
                                   const bool stored = g_manager->StoreCheckedSFs(list);
                                   progress.Close();
                                   if (!stored) return kNotStored;
                                   vqDgnStoreVQID();
                                   return 0;
                               });
                       });
}

// --- states ---------------------------------------------------------------------------------

int vqCfgGetSFToleranceZone(unsigned short field, char* buffer, int length, unsigned char dataId) {
    return Run([&] {
        if (!buffer || length < 1)
            throw std::invalid_argument("vqCfgGetSFToleranceZone: no buffer");
        // The area is built with 1 for an even field and 0 for an odd one, so field 4 gives 1 and
        // field 5 gives 0.
        ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
        if (!g_manager->GetContour(field, area, dataId)) return 0;
        // Starting at 0 also covers a contour without distances. The largest distance decides the
        // zone.
        int32_t largest = 0;
        for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
            largest = std::max(largest, it->GetRoundedDistance());

        bool dust = false;
        try {
            std::string value;
            g_manager->GetParameter("SK-DATA.DUST_ENABLE", value, dataId);
            const VqCfgConfigLayout::Parameter* p =
                g_manager->FindParameterByFullName("SK-DATA.DUST_ENABLE");
            // The value holds the number of the chosen item as text, so it is compared with each
            // member's count; dust applies when the matching member is named ON.
            if (p && p->GetType() == VqCfgConfigLayout::WORD_SELECTION) {
                for (const VqCfgConfigLayout::Parameter* item : p->GetMembers()) {
                    if (std::to_string(item->GetCount()) == value && item->GetName() == "ON") {
                        dust = true;
                        break;
                    }
                }
            }
        } catch (...) {
            dust = false;  // without the parameter the zone without dust applies
        }
        int zone = stsToleranceZone(static_cast<unsigned short>(largest & 0xFFFF), dust ? 1 : 0);
        // No zone holds the distance: shown as 0, never as a huge tolerance.
        if (zone < 0) zone = 0;
        const std::string text = std::to_string(static_cast<uint16_t>(zone)) + " mm";
        // Copies the terminator if it fits, and the last byte is set to 0 in any case. For 150 mm
        // and length 5, five characters are copied and the last is overwritten, which leaves 150
        // and a space.
        const size_t n = std::min(text.size() + 1, static_cast<size_t>(length));
        std::memcpy(buffer, text.c_str(), n);
        buffer[length - 1] = '\0';
        return 1;
    });
}

int vqCfgLoadOldConfigData() {
    return Run([] {
        g_manager->RestoreOldData();
        return 0;
    });
}

int vqCfgHasConfigChangedVsDevice(unsigned char* changed) {
    return Run([changed] {
        // The answer goes through the pointer and the return value reports success, so a null
        // pointer is an error and not a no.
        if (!changed) throw std::invalid_argument("vqCfgHasConfigChangedVsDevice: null output");
        *changed = g_manager->HasChangedVsDevice() ? 1 : 0;
        return 0;
    });
}

int vqCfgHasConfigChangedVsFile(unsigned char* changed) {
    return Run([changed] {
        if (!changed) throw std::invalid_argument("vqCfgHasConfigChangedVsFile: null output");
        *changed = g_manager->HasChangedVsFile() ? 1 : 0;
        return 0;
    });
}

int vqCfgResetConfigChangedVsDevice() {
    return Run([] {
        g_manager->ResetChangedVsDevice();
        return 0;
    });
}

int vqCfgResetConfigChangedVsFile() {
    return Run([] {
        g_manager->ResetChangedVsFile();
        return 0;
    });
}

int vqCfgDataFromFile() {
    VQ4_EXIT_GATE(0);
    // Tests the manager itself, so the question can be asked before init. A 0 may mean no, no
    // manager, or a failed query; the other state queries below work alike.
    return vq4::Guard<int>(kModule, 0, [] { return g_manager && g_manager->IsDataFromFile(); });
}

int vqCfgDataNotInDevice() {
    VQ4_EXIT_GATE(0);
    return vq4::Guard<int>(kModule, 0, [] { return g_manager && g_manager->IsNotInDevice(); });
}

int vqCfgDataNotInFile() {
    VQ4_EXIT_GATE(0);
    return vq4::Guard<int>(kModule, 0, [] { return g_manager && g_manager->IsNotInFile(); });
}

int vqCfgGetVoteOutNotSavedDialog() {
    VQ4_EXIT_GATE(0);
    return vq4::Guard<int>(kModule, 0,
                           [] { return g_manager && g_manager->IsQuestionSuppressed(); });
}

void vqCfgSetVoteOutNotSavedDialog() {
    VQ4_EXIT_GATE();
    vq4::Guard<int>(kModule, 0, [] {
        // Does nothing without a manager, and the caller is not told, as the export returns no
        // value.
        if (g_manager) g_manager->SetQuestionSuppressed();
        return 0;
    });
}

void vqCfgResetVoteOutNotSavedDialog() {
    VQ4_EXIT_GATE();
    vq4::Guard<int>(kModule, 0, [] {
        if (g_manager) g_manager->ResetQuestionSuppressed();
        return 0;
    });
}

int vqCfgIsSKDataNotStored() {
    VQ4_EXIT_GATE(0);
    return vq4::Guard<int>(kModule, 0, [] { return g_manager && g_manager->IsSKDataNotStored(); });
}

int vqCfgIsNSKDataNotStored() {
    VQ4_EXIT_GATE(0);
    return vq4::Guard<int>(kModule, 0, [] { return g_manager && g_manager->IsNSKDataNotStored(); });
}

int vqCfgValid() {
    VQ4_EXIT_GATE(0);
    if (!g_started) return 0;
    return vq4::Guard<int>(kModule, 0, [] {
        // Returns 1 for valid data without asking. Otherwise the operator decides: 2 means yes, to
        // load valid data, and 0 means any other answer. Nothing is loaded here; that is left to
        // the caller.
        if (g_manager->IsDataValid()) return 1;
        SystemDialogs::MessageRequest request;
        request.caption =
            LangReader::GetDescription("MESSAGE_MAINPANEL", "MSG_QUESTION_LOAD_VALID_CFG_DATA");
        request.text = LangReader::GetText("MESSAGE_MAINPANEL", "MSG_QUESTION_LOAD_VALID_CFG_DATA");
        request.buttons = SystemDialogs::Buttons::YesNo;
        request.icon = SystemDialogs::Icon::Question;
        request.modality = SystemDialogs::Modality::System;
        return SystemDialogs::ShowMessage(request) == SystemDialogs::Answer::Yes ? 2 : 0;
    });
}

// --- texts ----------------------------------------------------------------------------------

int vqCfgCreateVQ4DateString(const char* dateWord, const char* timeWord, char** text, int length) {
    return Run([&] {
        // Null words count as empty. A buffer too small for the text and its terminator gives -3,
        // as in the three functions that follow.
        return CopyText(Manager::CreateDateString(Safe(dateWord), Safe(timeWord)), text, length);
    });
}

int vqCfgCreateVQ4SwitchDefString(const char* switchWord, char** text, int length) {
    return Run(
        [&] { return CopyText(Manager::CreateSwitchDefString(Safe(switchWord)), text, length); });
}

int vqCfgCreateVQ4SwitchStartString(const char* switchWord, unsigned short field, char** text,
                                    int length) {
    return Run([&] {
        return CopyText(Manager::CreateSwitchStartString(Safe(switchWord), field), text, length);
    });
}

int vqCfgCreateVQ4SwitchToString(const char* switchWord, unsigned short field, char** text,
                                 int length) {
    return Run([&] {
        return CopyText(Manager::CreateSwitchToString(Safe(switchWord), field), text, length);
    });
}

// --- the scanner's standard configuration ---------------------------------------------------

namespace {
void WriteStandardConfiguration() {
    // Held until the function ends, so the manager stays in use while the value is written.
    auto base = MscSingleInstance<DgnManager>::GetUser();
    auto* manager = dynamic_cast<DgnVQ4Manager*>(base.Get());
    // A diagnosis manager of another kind cannot take the command; the exception goes up to the
    // Run of the calling export.
    if (!manager)
        throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<DgnVQ4Manager>());
    MscSingleInstance<DgnVQ4Manager>::User user(manager);
    constexpr uint16_t kSetStandardConfig = 13;
    user->WriteValue(kSetStandardConfig, "", 0);
}
}  // namespace

int vqCfgSetVQ4StandardConfig() {
    return Run([] {
        if (!Allowed("SET_STANDARD_CONFIG")) return kRightRefused;
        SystemDialogs::MessageRequest request;
        request.caption =
            LangReader::GetDescription("MESSAGE_MAINPANEL", "ask-set-standard-config");
        request.text = LangReader::GetText("MESSAGE_MAINPANEL", "ask-set-standard-config");
        request.buttons = SystemDialogs::Buttons::YesNo;
        request.defaultButton = 1;  // No: Yes replaces everything the scanner holds
        request.icon = SystemDialogs::Icon::Question;
        request.modality = SystemDialogs::Modality::Task;
        // Any answer but Yes returns 1 and leaves the scanner as it was.
        if (SystemDialogs::ShowMessage(request) != SystemDialogs::Answer::Yes) return 1;
        {
            // The inner block ends this window before vqCfgLoad opens its own.
            ProgressWindow progress("SET_STANDARD_CONFIG");
            WriteStandardConfiguration();
        }
        // The scanner now holds other data than the manager, so the manager reads it back.
        vqCfgLoad();
        vqDgnStoreVQID();
        return 0;
    });
}

int vqCfgSetVQ4StandardConfigWithoutDialog() {
    return Run([] {
        if (!Allowed("SET_STANDARD_CONFIG")) return kRightRefused;
        // Writes without a question and without a progress window. The manager is not reloaded, so
        // it keeps its former data until the caller loads.
        WriteStandardConfiguration();
        return 0;
    });
}

// --- field names ----------------------------------------------------------------------------

const char* vqCalcSFName(int field, unsigned char withIndex, const char* suffix) {
    // Static, so the pointer stays valid after the return and callers get an empty text instead of
    // null.
    static const char kEmpty[] = "";
    VQ4_EXIT_GATE(kEmpty);
    if (!g_started || !g_manager) return kEmpty;
    return vq4::Guard<const char*>(
        kModule, kEmpty,
        [&] {
            // Checked before the cast to uint16_t, which would turn -1 into field 65535.
            if (field < 0) throw std::runtime_error("invalid sf number given");
            // The index is added for a withIndex of exactly 1; other non-zero values count as no.
            // The returned pointer is good until the next call.
            g_nameResult =
                g_manager->CalcSFName(static_cast<uint16_t>(field), withIndex == 1) + Safe(suffix);
            return g_nameResult.c_str();
        },
        // A failed call never hands out the previous field's name.
        [] { g_nameResult.clear(); });
}

unsigned short vqCalcSFNumber(unsigned short field) {
    VQ4_EXIT_GATE(0);
    // 0 also stands for a module that is not started or a failed calculation.
    if (!g_started || !g_manager) return 0;
    return vq4::Guard<unsigned short>(kModule, 0,
                                      [field] { return g_manager->CalcSFNumber(field); });
}

// --- teach-in -------------------------------------------------------------------------------

int vqCfgTeachInStart(unsigned short value) {
    return Run([value] {
        if (!Allowed("TEACH-IN")) return kRightRefused;
        // A teach-in that has finished by itself still counts here until vqCfgTeachInStop or the
        // module's done removes it.
        if (g_teachIn) return -3;
        // A guard of its own inside Run, so that a failure while building or starting also clears
        // both objects and the next start is not refused.
        return vq4::Guard<int>(
            kModule, vq4::kException,
            [value] {
                // The teach-in fills an area of the module's own over the whole scan.
                g_teachInArea = std::make_unique<ConVQ4ConfigArea>(1);
                g_teachIn = std::make_unique<TeachInThread>(g_teachInArea.get(), value, 0,
                                                            g_teachInArea->GetStartAngle(),
                                                            g_teachInArea->GetStopAngle());
                g_teachIn->Start();
                return 0;
            },
            [] { DeleteTeachIn(); });
    });
}

int vqCfgTeachInStop() {
    return Run([] {
        if (!g_teachIn) return -3;
        return vq4::Guard<int>(
            kModule, vq4::kException,
            [] {
                // The failure mark is read after the thread has stopped, when it can no longer
                // change, and before DeleteTeachIn destroys the object that holds it.
                g_teachIn->Stop();
                const bool failed = g_teachIn->HasFailed();
                DeleteTeachIn();
                // -4 means the teach-in ran but failed, while -3 above means there was none to
                // stop.
                return failed ? -4 : 0;
            },
            [] { DeleteTeachIn(); });
    });
}

unsigned char vqCfgTeachInRunning() {
    VQ4_EXIT_GATE(0);
    // Asks the thread and not just whether the object exists, so a finished teach-in that was not
    // yet stopped gives 0. The diagnosis gets the same answer through TeachInRunningHook.
    return vq4::Guard<unsigned char>(
        kModule, 0, [] { return static_cast<unsigned char>(g_teachIn && g_teachIn->IsRunning()); });
}
