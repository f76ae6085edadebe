#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "foundation/ex_base.h"

// Reporting of caught exceptions: appends to "exception.log" in the log directory and hands
// a language text to the error handler when one exists. The error handler and the language
// reader live in modules built above the foundation; they register themselves here.
namespace MscReportHooks {
using LangTextFn = std::string (*)(const std::string& panel, const std::string& id);
using ErrorReportFn = void (*)(int number, const std::string& text);

void SetLangText(LangTextFn fn);
void SetErrorReport(ErrorReportFn fn);

// The language text of (panel, id), or the identifier itself without a language reader.
std::string LangText(const std::string& panel, const std::string& id);
}  // namespace MscReportHooks

// A failure of a call the program's end cut short (MscCallWaits::CutHere, or MscCallEnded) is
// logged as ended by the end, and the error handler hears nothing of it.
void reportException(const EX_Base& ex, const char* sourceFile, int line);
void reportStdException(const std::exception& ex, const char* sourceFile, int line);
// Reports the exception being handled, of whatever type (a refusal as a refusal); call it only
// inside a catch block. For a handler that goes on after a failure, so that its reason is not
// lost.
void reportCaughtException(const char* sourceFile, int line);
// The message of the exception being handled, of whatever type, for a log line of a handler
// that goes on without the value; call it only inside a catch block.
std::string caughtExceptionReason();
// Why a file or a setting was refused, as the library remembers and logs it; each has its words
// for the operator in the language file (mscReasonInWords). The container's own refusal is
// kMscSaveStreamInvalid (a damaged file).
inline constexpr const char* kMscReasonNotAFile = "this is no file";
inline constexpr const char* kMscReasonEmptyFile = "the file is empty";
inline constexpr const char* kMscReasonUnreadableFile = "the file cannot be read";
inline constexpr const char* kMscReasonBadContent = "the content of the file is not in its format";
inline constexpr const char* kMscReasonOtherKind = "the file is of another kind";
inline constexpr const char* kMscReasonSettingTooLong = "the value is too long to be read";
inline constexpr const char* kMscReasonSettingNotNumber = "the value is not a number";
inline constexpr const char* kMscReasonSettingNotText = "the value is not a text";

// A reason as the operator reads it: the language file's words for the reasons above, else
// "Reason:" and the reason as it was logged; empty for an empty reason.
std::string mscReasonInWords(const std::string& reason);
// The reason of the exception being handled, as mscTakeLastReason would give it before its
// words (without the class name); call it only inside a catch block.
std::string mscCaughtReason();

// Checks a file chosen for reading before it is opened: a folder (or anything else that is no
// regular file) or a file this user may not read is refused, its reason logged with the path
// and kept for mscTakeLastReason; false then. A missing file passes: the caller's own open
// answers for it.
bool mscFileReadable(const std::string& path, const char* sourceFile);

// Why the library refused what it was asked to do last: the message of the last exception
// reported since the previous call, in the program's language where it is one the library
// knows (a damaged save-stream container), else as it was logged; empty when nothing was
// reported. Taking it forgets it, so that a stale reason never explains a later failure.
std::string mscTakeLastReason();

// A refusal that the caller or the operator caused (a file that is empty, damaged or cannot be
// read, a value the settings cannot keep): no fault of the library. Thrown where it is found with
// its reason as the message; the export frame logs it as a refusal and answers with its error
// value, and the error handler hears nothing of it.
class MscRefusal : public std::runtime_error {
  public:
    explicit MscRefusal(const std::string& reason) : std::runtime_error(reason) {}
};

// Logs "<what> refused: <reason>" (what may be empty) as a line of the exception log and keeps the
// reason for mscTakeLastReason; the error handler is not called.
void reportRefusal(const std::string& reason, const std::string& what, const char* sourceFile);

// A line for the same log that is no fault of the program (a file it refused, a line of a file
// it skipped): logged only, the error handler is not called.
void reportNote(const std::string& text, const char* sourceFile);

// Path of the exception log; tests may point it elsewhere. A relative path lies in the log
// directory (MscLogDirectory); empty resets to "exception.log".
void mscSetExceptionLogPath(const std::string& path);
