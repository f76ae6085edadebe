// Interface module of the library's general services.
#include "vq4/mscinterface.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/log_directory.h"
#include "foundation/misc_info_file.h"
#include "foundation/msc_base.h"
#include "foundation/msc_command_line.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"
#include "foundation/startup.h"
#include "platform/signal_handlers.h"
#include "platform/system_dialogs.h"

namespace {

// Exports the general services: start and stop, command line, dialogs, launching of documents,
// sleep and debug switches. Functions that hold module state or need the language texts pass an
// exit gate first, then run their body in a Guard that turns an exception into a return code.
// initMiscDLL must come before mscAnalyzeCommandline, and that before the two option getters,
// which otherwise answer 0. The dialogs, the launcher and the sleep need no start and do not take
// the module mutex, so a long one blocks no other call.
constexpr const char* kModule = "exports/mscinterface";
// Counts the terminating zero: a chosen path of 1023 bytes passes, one of 1024 is refused.
constexpr size_t kFileNameBuffer = 1024;
constexpr size_t kMessageLimit = 1023;

// Guards the started flag, the parser and the argument copy. The link's init reads the serial
// source while it holds its own mutex, so code under this one must not call back into the link.
std::mutex g_mutex;
bool g_initialised = false;
// Null until an analysis got as far as setting up the options, and again after doneMiscDLL.
std::unique_ptr<MscCommandLine> g_commandLine;
// The parser keeps pointers into the argument vector; the module keeps its own copy of it.
std::vector<std::string> g_arguments;
// Points into the strings of g_arguments and ends with a null, as argv does. It has to be rebuilt
// whenever those strings change.
std::vector<const char*> g_argumentPointers;

// The date and time are those at which this source file was compiled, so a change elsewhere in the
// library does not alter the text by itself.
const std::string& VersionText() {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const std::string& text =
        *new std::string(std::string("DLL: ") + __DATE__ + " " + __TIME__);
    return text;
}
// These hold the last results, so that the pointers handed to callers outlive the call. Open and
// save have one each, so a save dialog does not invalidate the name from an open dialog.
std::string g_openFileName, g_saveFileName, g_echoWarning;

// Building a std::string from a null pointer is undefined, so optional C arguments go through here
// and null becomes empty.
std::string Safe(const char* s) {
    return s ? std::string(s) : std::string();
}

// Turns "docs\manual.pdf" into "docs/manual.pdf". Where the platform knows only the slash as
// separator, std::filesystem would take the first form for a single file name.
std::string Native(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

const char* FileDialog(SystemDialogs::FileRequest::Kind kind, const char* titleId,
                       const char* extensionId, const char* initialDirectory, std::string& result) {
    // On cancel, failure or exception result keeps its old text, so a pointer from an earlier
    // successful dialog stays valid.
    return vq4::Guard<const char*>(kModule, nullptr, [&]() -> const char* {
        std::string extension = Safe(extensionId);
        std::string pattern = LangReader::GetText("file-extentions", extension);
        std::string kind_name = LangReader::GetDescription("file-extentions", extension);
        SystemDialogs::FileRequest request;
        request.kind = kind;
        request.title = LangReader::GetText("MAIN_PANEL", Safe(titleId));
        request.filters.push_back({kind_name + " (" + pattern + ")", pattern});
        std::string def = pattern;
        // The default extension goes without wildcard and point: "*.vq4" gives "vq4". A pattern
        // that does not begin with "*." is passed on whole.
        if (def.rfind("*.", 0) == 0) def.erase(0, 2);
        request.defaultExtension = def;
        request.initialDirectory = Safe(initialDirectory);
        request.confirmOverwrite = true;
        // Only an open dialog insists on an existing file; a save dialog may name a new one.
        request.mustExist = kind == SystemDialogs::FileRequest::Kind::Open;
        auto chosen = SystemDialogs::AskFile(request);
        // A name that does not fit the dialog's buffer is a failed dialog.
        if (!chosen || chosen->empty() || chosen->size() >= kFileNameBuffer) return nullptr;
        // The copy is needed because chosen ends with this lambda, while the caller reads the
        // pointer afterwards.
        result = *chosen;
        return result.c_str();
    });
}

}  // namespace

// A second start without a stop between is answered with -1. The flag is set only after the
// handlers are installed, so a start that failed with an exception can be repeated.
int initMiscDLL() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) return -1;
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        SignalHandlers::Install();
        g_initialised = true;
        return 0;
    });
}

int doneMiscDLL() {
    VQ4_EXIT_GATE(-1);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return -1;
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        // Cleared first: if a later step throws, the module already counts as stopped and the
        // option getters answer 0.
        g_initialised = false;
        g_commandLine.reset();
        SignalHandlers::Restore();
        return 0;
    });
}

// Returns 0 in every case; an exception from the sleep is swallowed by the Guard.
int mscSleep(unsigned int milliseconds) {
    vq4::Guard<int>(kModule, 0, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return 0;
    });
    return 0;
}

int mscAnalyzeCommandline(int argc, const char* const* argv) {
    VQ4_EXIT_GATE(-1);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return -1;
    // 0 also after a caught exception; -1 only when the parser cannot be created.
    return vq4::Guard<int>(kModule, 0, [&] {
        std::vector<std::string> arguments;
        // A null argv gives an empty list. A null entry becomes an empty string, so the arguments
        // after it keep their positions.
        for (int i = 0; argv && i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
        // The old parser must go before the strings it points into are replaced.
        g_commandLine.reset();
        g_arguments = std::move(arguments);
        g_argumentPointers.clear();
        // The pointers are taken only now that the vector is complete; while it grew, a
        // reallocation could have moved short strings and left earlier pointers dangling.
        for (const auto& a : g_arguments) g_argumentPointers.push_back(a.c_str());
        g_argumentPointers.push_back(nullptr);
        // The count leaves out the closing null pointer. The non-throwing new makes a lack of
        // memory for the object visible as null, which gives the -1.
        std::unique_ptr<MscCommandLine> commandLine(new (std::nothrow) MscCommandLine(
            static_cast<int32_t>(g_arguments.size()), g_argumentPointers.data()));
        if (!commandLine) return -1;
        commandLine->AddOption("source", MscCommandLine::kString,
                               "the source of the serial-interface (com | simulate)", "com", false);
        commandLine->AddOption("log", MscCommandLine::kBool, "log the internal locking of objects",
                               "", false);
        // Published before the analysis: if Analyse throws, the getters still ask this parser,
        // whereas a failure in AddOption leaves them without one.
        g_commandLine = std::move(commandLine);
        g_commandLine->Analyse();
        return 0;
    });
}

// Gives 1 for "com", 2 for "simulate" and 0 for other text, a missing parser or an exception. The
// comparison is exact, capitals included. The link's init tests for 2 alone, so 0 leads to the
// real port just as 1 does.
int mscGetSerialItfSource() {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised || !g_commandLine) return 0;
    return vq4::Guard<int>(kModule, 0, [] {
        std::string source = g_commandLine->GetStringValue("source");
        if (source == "com") return 1;
        if (source == "simulate") return 2;
        return 0;
    });
}

// Only reports the option; the logging itself is switched on by mscEnableLockLogging.
int mscGetLockLogging() {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised || !g_commandLine) return 0;
    return vq4::Guard<int>(kModule, 0, [] { return g_commandLine->GetBoolValue("log") ? 1 : 0; });
}

int mscEnableLockLogging() {
    MscLockTrace::Enable();
    return 0;
}

// Needs neither start nor exit gate, since the text lives until the process ends.
const char* mscGetDLLVersionNumber() {
    return VersionText().c_str();
}

int mscConfirmDialog(const char* caption, const char* text) {
    // The arguments are checked ahead of the exit gate, so a null caption or text is reported even
    // while the program is ending.
    if (!caption) return -2;
    if (!text) return -3;
    VQ4_EXIT_GATE(0);  // No: nobody is left to answer
    return vq4::Guard<int>(kModule, vq4::kException, [&] {
        SystemDialogs::MessageRequest request;
        request.caption = caption;
        request.text = text;
        request.buttons = SystemDialogs::Buttons::YesNo;
        // No is preselected: Yes to these questions gives up work (changes about to be
        // replaced, a field deleted, the program ended), so a habitual Return keeps it.
        request.defaultButton = 1;
        request.icon = SystemDialogs::Icon::Question;
        request.modality = SystemDialogs::Modality::Task;
        // Every answer other than Yes counts as No.
        return SystemDialogs::ShowMessage(request) == SystemDialogs::Answer::Yes ? 1 : 0;
    });
}

// The returned name is valid until the next open dialog that succeeds. Null covers cancel, a name
// that is too long, an exception and a program that is ending.
const char* mscOpenFileDialog(const char* titleId, const char* extensionId,
                              const char* initialDirectory) {
    VQ4_EXIT_GATE(nullptr);
    return FileDialog(SystemDialogs::FileRequest::Kind::Open, titleId, extensionId,
                      initialDirectory, g_openFileName);
}

const char* mscSaveFileDialog(const char* titleId, const char* extensionId,
                              const char* initialDirectory) {
    VQ4_EXIT_GATE(nullptr);
    return FileDialog(SystemDialogs::FileRequest::Kind::Save, titleId, extensionId,
                      initialDirectory, g_saveFileName);
}

const char* mscGetEchoTZWarning() {
    VQ4_EXIT_GATE("");
    // The text is fetched anew on each call. If that fails, the last lambda empties it, so the
    // caller gets an empty string and not an older warning.
    vq4::Guard<int>(
        kModule, 0,
        [] {
            g_echoWarning = LangReader::GetText("vqstatusinfodialog", "dust_hint_1") + "\n" +
                            LangReader::GetText("vqstatusinfodialog", "dust_hint_2");
            return 0;
        },
        [] { g_echoWarning.clear(); });
    return g_echoWarning.c_str();
}

const char* mscTakeLastErrorReason() {
    VQ4_EXIT_GATE("");  // the reason is told in the words of the language module
    // One string for each thread: the pointer stays valid until the same thread asks again,
    // whatever other threads do.
    static thread_local std::string reason;
    reason = mscTakeLastReason();
    return reason.c_str();
}

namespace {

// The box of a document that cannot be shown: it names the document's full path, so that the
// operator can look for it or open it by hand: an existing one that no program could show, or
// where it was looked for.
void TellLaunchFailure(int code, const std::string& resolved, const std::string& fileText,
                       const std::string& params) {
    // May run long after mscLaunchFile has returned, from the late failure callback, so it works
    // on its arguments alone and lets no exception out.
    vq4::Guard<int>(kModule, 0, [&] {
        // The missing viewer is blamed only if there is a resolved path; without one the general
        // text is used.
        const char* id = code == SystemDialogs::kDocNoAssociation && !resolved.empty()
                             ? "MSG_ERROR_NO_PDF_VIEWER"
                             : "MSG_ERROR_SHOW_PDF_FILE";
        // Makes the path absolute and removes detours: "/opt/app/../doc/a.pdf" is shown as
        // "/opt/doc/a.pdf". If resolving failed, the caller's own text is shown.
        std::string named = resolved.empty()
                                ? fileText
                                : std::filesystem::absolute(resolved).lexically_normal().string();
        if (!params.empty()) named += (named.empty() ? "" : " ") + params;
        std::string message =
            mscSubstituteFirst(LangReader::GetText("MESSAGE_MAINPANEL", id), named);
        // Long paths or parameters can exceed the limit; the end of the text is cut to 1023 bytes.
        if (message.size() > kMessageLimit) message.resize(kMessageLimit);
        SystemDialogs::MessageRequest request;
        request.caption = LangReader::GetDescription("MESSAGE_MAINPANEL", id);
        request.text = message;
        request.icon = SystemDialogs::Icon::Error;
        request.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(request);
        return 0;
    });
}

}  // namespace

int mscLaunchFile(const char* file, const char* parameters, const char* directory) {
    VQ4_EXIT_GATE(SystemDialogs::kDocNoAssociation);  // no handler takes it once the end began
    std::string fileText = Safe(file);
    std::string params = Safe(parameters);
    std::string dir = Safe(directory);
    int code = 0;
    std::string resolved;
    // A plain try instead of a Guard, because the operator must be told of an exception too: it
    // becomes code 99 and goes on to the box below.
    try {
        namespace fs = std::filesystem;
        fs::path path(Native(fileText));
        // File "manual.pdf" with directory "docs" gives "docs/manual.pdf". That is still relative
        // and is looked up from the program next; an absolute directory skips that lookup.
        if (path.is_relative() && !dir.empty()) path = fs::path(Native(dir)) / path;
        resolved =
            path.is_relative() ? Startup::ResolveProgramRelative(path.string()) : path.string();
        // A relative name without a folder is one of the program's own (a manual): found
        // nowhere, it is missing where the program looked for it.
        std::error_code ec;
        if (fs::path(resolved).is_relative() && dir.empty() && !fs::exists(resolved, ec))
            resolved = (Startup::ProgramDirectory() / resolved).string();
        // A document that fails this check is not handed to an opener; its code goes straight to
        // the box.
        code = SystemDialogs::CheckDocument(resolved);
        if (code == 0) {
            SystemDialogs::DocumentRequest request{resolved, params, dir};
            // An opener still trying its fallbacks after the wait is told about when it fails.
            request.failedLate = [resolved, fileText, params] {
                TellLaunchFailure(SystemDialogs::kDocNoAssociation, resolved, fileText, params);
            };
            code = SystemDialogs::OpenDocument(request);
        }
    } catch (...) {
        code = 99;
    }
    // Zero means no failure is known yet; a later one is told through the callback and not to this
    // caller.
    if (code == 0) return 0;
    TellLaunchFailure(code, resolved, fileText, params);
    return code;
}

// Differs from the next function only in the line it reads, 8 here and 9 there. Both open the file
// again on each call and give -1 on an exception.
int mscGetMaxPsfDistanceFromInfoFile() {
    VQ4_EXIT_GATE(-1);
    return vq4::Guard<int>(kModule, -1, [] {
        return MscInfoFile::PositiveNumberOnLine(Startup::GetDeviceInfoFilePath(), 8);
    });
}

int mscGetMaxOsfDistanceFromInfoFile() {
    VQ4_EXIT_GATE(-1);
    return vq4::Guard<int>(kModule, -1, [] {
        return MscInfoFile::PositiveNumberOnLine(Startup::GetDeviceInfoFilePath(), 9);
    });
}

int mscStoreNumberOfObjects() {
    MscBase::StoreNumberOfObjects();
    return 0;
}

int mscTestNumberOfObjects() {
    return MscBase::TestNumberOfObjects() ? 1 : 0;
}

int mscEnableDebug() {
    MscBase::SetDebug(true);
    return 0;
}

int mscDisableDebug() {
    MscBase::SetDebug(false);
    return 0;
}

int mscPrintAllExistingInstances() {
    VQ4_EXIT_GATE(0);
    // Without debug mode no file is touched. The result is 0 either way, so a caller cannot tell
    // whether the log was written.
    if (!MscBase::IsDebug()) return 0;
    vq4::Guard<int>(kModule, 0, [] {
        // Append mode keeps the entries of earlier calls.
        std::ofstream log(MscLogDirectory::FileFor("instances.log"), std::ios::app);
        log << MscSystemInfo::Time::Now() << "\n\nundeleted instances:\n"
            << std::string(64, '-') << "\n";
        return 0;
    });
    return 0;
}
