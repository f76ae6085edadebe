/*
 * Turns caught exceptions, refusals and notes into lines of one log file and hands real faults on
 * to the registered error handler. Each report function builds its line in AppendToLog, which
 * opens the file under a lock. Exceptions and refusals also leave their reason in one slot shared
 * by all threads, which mscTakeLastReason empties. The two hooks may be unset: texts then fall
 * back to their identifiers and the error handler is skipped.
 */
#include "foundation/exception_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <utility>

#include "foundation/log_directory.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"

namespace {
// Atomic because a module may register while another thread reports. Callers load the pointer once
// into a local, so the null check and the call use the same value.
std::atomic<MscReportHooks::LangTextFn> g_langText{nullptr};
std::atomic<MscReportHooks::ErrorReportFn> g_errorReport{nullptr};

// Serialises writers so lines of concurrent reports never interleave.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::mutex& ReasonMutex() {
    static std::mutex m;
    return m;
}
std::string& LastReason() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::string& reason = *new std::string;
    return reason;
}
// Without the "<class name> " the library's messages put first: the operator reads the reason.
std::string PlainReason(std::string reason) {
    // "<EX_NotDefined> an undefined exception" becomes "an undefined exception". A text that
    // starts with '<' but has no "> " keeps its start.
    if (!reason.empty() && reason[0] == '<')
        if (const size_t close = reason.find("> "); close != std::string::npos)
            reason.erase(0, close + 2);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    return reason;
}
void RememberReason(std::string reason) {
    reason = PlainReason(std::move(reason));
    std::lock_guard<std::mutex> lock(ReasonMutex());
    LastReason() = std::move(reason);
}
std::string& LogPath() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::string& path = *new std::string("exception.log");
    return path;
}

template <class Writer>
void AppendToLog(Writer&& write) {
    // The lock also covers reading LogPath, which mscSetExceptionLogPath changes. It is not
    // recursive, so the write function must not report anything itself.
    std::lock_guard<std::mutex> lock(LogMutex());
    std::ofstream log(MscLogDirectory::FileFor(LogPath()), std::ios::app);
    if (!log) return;  // a log that cannot be opened loses the entry, never the program
    write(log);
    log.flush();
}
}  // namespace

namespace MscReportHooks {
void SetLangText(LangTextFn fn) {
    g_langText = fn;
}
void SetErrorReport(ErrorReportFn fn) {
    g_errorReport = fn;
}

std::string LangText(const std::string& panel, const std::string& id) {
    if (auto fn = g_langText.load()) return fn(panel, id);
    return id;
}
}  // namespace MscReportHooks

void mscSetExceptionLogPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogPath() = path.empty() ? "exception.log" : path;
}

namespace {
// A call the program's end cut short failed because of the end: a line of the exception log
// that says so, and nothing for the error handler, whose log a service technician reads as the
// faults of the line and of the library.
bool ReportedAsEnded(const std::string& message, const char* sourceFile, bool ended) {
    if (!ended && !MscCallWaits::CutHere()) return false;
    // Only a call recognised through CutHere gets the suffix; an MscCallEnded is logged with its
    // own message. Neither is remembered for mscTakeLastReason.
    std::string text = PlainReason(message);
    if (!ended) text += ": ended by the program's end";
    reportNote(text, sourceFile);
    return true;
}
}  // namespace

void reportException(const EX_Base& ex, const char* sourceFile, int line) {
    if (ReportedAsEnded(ex.GetMessage(), sourceFile, false)) return;
    RememberReason(ex.GetMessage());
    AppendToLog([&](std::ostream& log) {
        // Writing ex ends the line, so file and line number land on a line of their own, unlike in
        // reportStdException.
        log << MscSystemInfo::Time::Now() << ": " << ex;
        if (sourceFile) log << "   file: " << sourceFile;
        if (line != 0) log << "   line: " << line;
        log << "\n";
    });
    // The log lock is free again here, so the language hook and the error handler may log
    // something themselves without blocking.
    std::string text = MscReportHooks::LangText("ERROR_HANDLER_DIALOG", "exception-error");
    if (auto fn = g_errorReport.load()) fn(2, text);
}

void reportStdException(const std::exception& ex, const char* sourceFile, int line) {
    if (ReportedAsEnded(ex.what(), sourceFile, dynamic_cast<const MscCallEnded*>(&ex) != nullptr))
        return;
    RememberReason(ex.what());
    AppendToLog([&](std::ostream& log) {
        log << MscSystemInfo::Time::Now() << ": " << ex.what();
        if (sourceFile) log << "   file: " << sourceFile;
        if (line != 0) log << "   line: " << line;
        log << "\n";
    });
    std::string text = MscReportHooks::LangText("ERROR_HANDLER_DIALOG", "c++-exception-error");
    if (auto fn = g_errorReport.load()) fn(5, text);
}

std::string caughtExceptionReason() {
    // The rethrow recovers the type of the exception being handled. With none being handled it
    // would end the program through std::terminate.
    try {
        throw;
    } catch (const EX_Base& ex) {
        return ex.GetMessage();
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

void reportCaughtException(const char* sourceFile, int line) {
    // Without a current exception the rethrow below would terminate the program.
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const EX_Base& ex) {
        // The order of the handlers matters: MscRefusal is a std::runtime_error, so after the
        // std::exception handler it would be reported as a fault.
        reportException(ex, sourceFile, line);
    } catch (const MscRefusal& refusal) {
        reportRefusal(refusal.what(), "", sourceFile);
    } catch (const std::exception& ex) {
        reportStdException(ex, sourceFile, line);
    } catch (...) {
        // File and line are already in the text of EX_NotDefined; null and 0 keep them from being
        // logged twice.
        reportException(EX_NotDefined(sourceFile, line), nullptr, 0);
    }
}

void reportRefusal(const std::string& reason, const std::string& what, const char* sourceFile) {
    // With what "file /a" and reason "the file is empty" the line reads "file /a refused: the file
    // is empty"; an empty what starts it at "refused:".
    reportNote((what.empty() ? std::string() : what + " ") + "refused: " + PlainReason(reason),
               sourceFile);
    RememberReason(reason);
}

void reportNote(const std::string& text, const char* sourceFile) {
    AppendToLog([&](std::ostream& log) {
        log << MscSystemInfo::Time::Now() << ": " << text;
        if (sourceFile) log << "   file: " << sourceFile;
        log << "\n";
    });
}

std::string mscTakeLastReason() {
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(ReasonMutex());
        // Reading and clearing under one lock gives a reason to one caller only. The words are
        // looked up after the block, so a language hook that remembers a reason does not wait for
        // this lock.
        reason = std::exchange(LastReason(), std::string());
    }
    return mscReasonInWords(reason);
}

std::string mscReasonInWords(const std::string& reason) {
    static const std::pair<const char*, const char*> kWords[] = {
        {kMscSaveStreamInvalid, "msg-reason-damaged-file"},
        {kMscReasonNotAFile, "msg-reason-not-a-file"},
        {kMscReasonEmptyFile, "msg-reason-empty-file"},
        {kMscReasonUnreadableFile, "msg-reason-unreadable-file"},
        {kMscReasonBadContent, "msg-reason-bad-content"},
        {kMscReasonOtherKind, "msg-reason-other-kind"},
        {kMscReasonSettingTooLong, "msg-reason-setting-too-long"},
        {kMscReasonSettingNotNumber, "msg-reason-setting-not-number"},
        {kMscReasonSettingNotText, "msg-reason-setting-not-text"},
    };
    if (reason.empty()) return reason;
    // The whole reason must match. "the file is empty" gives the text of msg-reason-empty-file,
    // while "disk full" gives the text of msg-reason, a blank and "disk full".
    for (const auto& [known, id] : kWords)
        if (reason == known) return MscReportHooks::LangText("MESSAGE_MAINPANEL", id);
    return MscReportHooks::LangText("MESSAGE_MAINPANEL", "msg-reason") + " " + reason;
}

std::string mscCaughtReason() {
    return PlainReason(caughtExceptionReason());
}

bool mscFileReadable(const std::string& path, const char* sourceFile) {
    // stat follows symbolic links, so a link to a regular file passes and a link to a folder is
    // refused.
    struct stat st {};
    const char* refusal = nullptr;
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file is the caller's to report; a folder on the way that may not be
        // searched keeps the file from being read.
        if (errno == EACCES) refusal = kMscReasonUnreadableFile;
    } else if (!S_ISREG(st.st_mode)) {
        refusal = kMscReasonNotAFile;
    } else if (::access(path.c_str(), R_OK) != 0) {
        refusal = kMscReasonUnreadableFile;
    }
    if (refusal == nullptr) return true;
    reportRefusal(refusal, "file " + path, sourceFile);
    return false;
}
