#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"

// The one error handler of the library: collects every reported error (caught exceptions,
// communication errors, error and warning messages of the scanner), appends each as a line to
// the error log and keeps the last ten for the error-handler dialog.
//
// Error numbers in use: 1 communication error, 2 library exception, 3 scanner error or warning
// message, 5 standard exception.
class ErrHandling : public MscBase {
  public:
    static constexpr uint16_t kCapacity = 10;

    // One reported error.
    class DescibeError : public MscBase {
      public:
        DescibeError(uint16_t number, std::string text, std::string source,
                     const MscSystemInfo::Time& time)
            : number_(number), text_(std::move(text)), source_(std::move(source)), time_(time) {}

        uint16_t GetNumber() const { return number_; }
        const std::string& GetText() const { return text_; }
        // "<not given>", or the instance number of the reporting object.
        const std::string& GetSource() const { return source_; }
        const MscSystemInfo::Time& GetTime() const { return time_; }

        // The log line without its line end: "5,abc,<not given>,03.02.2001 04:05;".
        std::string ToLogLine() const;

      private:
        uint16_t number_;
        std::string text_;
        std::string source_;
        MscSystemInfo::Time time_;
    };

    // Walks the kept records, oldest first. Holds the handler's lock for its whole life, so no
    // report is taken meanwhile: keep iterators short.
    class Iterator : public MscBase {
      public:
        explicit Iterator(ErrHandling& handler);
        ~Iterator() override;
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        bool HasMore() const;
        // The kept count while the iterator holds the lock (the handler's own getter would wait
        // for it).
        uint16_t GetKeptCount() const;
        // The record at the position (still owned by the handler); null when there is none.
        const DescibeError* Next();

      private:
        ErrHandling& handler_;
        uint16_t position_ = 0;
    };

    class EX_DataNotValid : public EX_Base {
      public:
        explicit EX_DataNotValid(const std::string& name)
            : EX_Base("ErrHandling::EX_DataNotValid") {
            GetStream() << name << " cannot be created with new.";
        }
    };

    using NotifyFunction = void (*)(const DescibeError* record);

    // Registers the one handler (EX_InstanceExists when one exists) and makes sure the log
    // file exists; a log file that cannot be opened is no error.
    ErrHandling(const std::string& logFilePath, NotifyFunction notify);
    ~ErrHandling() override;
    ErrHandling(const ErrHandling&) = delete;
    ErrHandling& operator=(const ErrHandling&) = delete;

    void Report(uint16_t number, const std::string& text, const MscBase* source);
    void ReportNoSource(uint16_t number, const std::string& text);
    void AddError(uint16_t number, const std::string& text, const MscBase* source);
    // Deletes the kept records and sets both counts to 0.
    void Clear();

    // Errors reported since creation or the last clear (stops at 65535). Both take the lock:
    // never call them while holding an iterator.
    uint16_t GetTotalCount() const;
    uint16_t GetKeptCount() const;
    const std::string& GetLogFilePath() const { return logFilePath_; }

  private:
    std::unique_ptr<MscSingleInstance<ErrHandling>> registration_;
    mutable MscLockable lock_{"error-handling-lock"};
    std::string logFilePath_;
    uint16_t totalCount_ = 0;
    uint16_t keptCount_ = 0;
    std::array<std::unique_ptr<DescibeError>, kCapacity> records_{};
    NotifyFunction notify_ = nullptr;
    bool suppressed_ = false;
};

// Writes the log line of the record and a line end.
std::ostream& operator<<(std::ostream& os, const ErrHandling::DescibeError& record);

// Links to modules that are built above the error handler; each registers itself here.
namespace ErrHandlingHooks {

// Sets the error flag of the status model (true on every report). Registered by the status
// model; without it reports leave no flag.
using StatusErrorFlagFn = void (*)(bool on);
void SetStatusErrorFlag(StatusErrorFlagFn fn);
void CallStatusErrorFlag(bool on);  // ignores a missing hook and every exception of it

// Creates the scanner error-text manager over the error-text file; the error handler's
// interface module creates it with the handler and deletes it with it. Registered by the
// diagnosis module; without it no manager is created.
using ErrorListManagerFactory = std::unique_ptr<MscBase> (*)(const std::string& errorTextFile);
void SetErrorListManagerFactory(ErrorListManagerFactory fn);
ErrorListManagerFactory GetErrorListManagerFactory();

// Shows the error-handler dialog modally and returns after it closed: 0, or a negative value
// when the dialog could not be created. Registered by the dialog layer.
using ErrorHandlerDialogFn = int (*)();
void SetErrorHandlerDialog(ErrorHandlerDialogFn fn);
ErrorHandlerDialogFn GetErrorHandlerDialog();

}  // namespace ErrHandlingHooks
