#include "foundation/err_handling.h"

#include <atomic>
#include <fstream>
#include <new>
#include <sstream>

#include "foundation/exception_report.h"
#include "foundation/log_directory.h"

namespace {

std::atomic<ErrHandlingHooks::StatusErrorFlagFn> g_statusErrorFlag{nullptr};
std::atomic<ErrHandlingHooks::ErrorListManagerFactory> g_errorListFactory{nullptr};
std::atomic<ErrHandlingHooks::ErrorHandlerDialogFn> g_errorDialog{nullptr};

// Target of the exception reports of the exported-function frame: error number 2 or 5 with the
// language text and no source, while a handler exists.
void ReportToHandler(int number, const std::string& text) {
    if (!MscSingleInstance<ErrHandling>::Exists()) return;
    try {
        auto user = MscSingleInstance<ErrHandling>::GetUser();
        user->ReportNoSource(static_cast<uint16_t>(number), text);
    } catch (...) {
        // A report must never raise a second fault in the code that reports.
    }
}

}  // namespace

namespace ErrHandlingHooks {
void SetStatusErrorFlag(StatusErrorFlagFn fn) {
    g_statusErrorFlag = fn;
}
void CallStatusErrorFlag(bool on) {
    if (auto fn = g_statusErrorFlag.load()) {
        try {
            fn(on);
        } catch (...) {
        }
    }
}
void SetErrorListManagerFactory(ErrorListManagerFactory fn) {
    g_errorListFactory = fn;
}
ErrorListManagerFactory GetErrorListManagerFactory() {
    return g_errorListFactory.load();
}
void SetErrorHandlerDialog(ErrorHandlerDialogFn fn) {
    g_errorDialog = fn;
}
ErrorHandlerDialogFn GetErrorHandlerDialog() {
    return g_errorDialog.load();
}
}  // namespace ErrHandlingHooks

std::string ErrHandling::DescibeError::ToLogLine() const {
    std::ostringstream os;
    os << number_ << ",";
    os << (text_.empty() ? std::string(" ,") : text_ + ",");
    os << (source_.empty() ? std::string(" ,") : source_ + ",");
    os << time_ << ";";
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const ErrHandling::DescibeError& record) {
    os << record.ToLogLine() << "\n";
    return os;
}

ErrHandling::ErrHandling(const std::string& logFilePath, NotifyFunction notify)
    : logFilePath_(MscLogDirectory::FileFor(logFilePath)), notify_(notify) {
    registration_ = std::make_unique<MscSingleInstance<ErrHandling>>(this);
    // Creates the log when it is missing and keeps what it holds.
    std::ofstream touch(logFilePath_, std::ios::app);
    MscReportHooks::SetErrorReport(&ReportToHandler);
}

ErrHandling::~ErrHandling() {
    suppressed_ = true;
    Clear();
    registration_.reset();
}

void ErrHandling::Report(uint16_t number, const std::string& text, const MscBase* source) {
    AddError(number, text, source);
}

void ErrHandling::ReportNoSource(uint16_t number, const std::string& text) {
    AddError(number, text, nullptr);
}

void ErrHandling::AddError(uint16_t number, const std::string& text, const MscBase* source) {
    if (suppressed_) return;
    MscLockGuard guard(lock_);
    ErrHandlingHooks::CallStatusErrorFlag(true);

    std::string sourceText =
        source ? std::to_string(source->GetInstanceNumber()) : std::string("<not given>");
    std::unique_ptr<DescibeError> record(new (std::nothrow) DescibeError(
        number, text, std::move(sourceText), MscSystemInfo::Time::Now()));
    if (!record) throw EX_DataNotValid("error_description_ptr");

    {
        std::ofstream log(logFilePath_, std::ios::app);
        if (log) log << *record;  // a log that cannot be written loses the line, not the record
    }

    const DescibeError* added = record.get();
    if (keptCount_ < kCapacity) {
        records_[keptCount_++] = std::move(record);
    } else {
        for (uint16_t i = 1; i < kCapacity; ++i) records_[i - 1] = std::move(records_[i]);
        records_[kCapacity - 1] = std::move(record);
    }
    // The count stops at its largest value instead of wrapping to 0, which would hide the
    // kept records from every reader.
    if (totalCount_ < UINT16_MAX) ++totalCount_;

    // The callback runs under the same lock, so the record cannot be pushed out meanwhile.
    if (!suppressed_ && notify_) notify_(added);
}

void ErrHandling::Clear() {
    MscLockGuard guard(lock_);
    if (totalCount_ != 0)
        for (auto& r : records_) r.reset();
    totalCount_ = 0;
    keptCount_ = 0;
}

// Reports come from the link's threads: the counts are read under the same lock that changes them.
uint16_t ErrHandling::GetTotalCount() const {
    MscLockGuard guard(lock_);
    return totalCount_;
}

uint16_t ErrHandling::GetKeptCount() const {
    MscLockGuard guard(lock_);
    return keptCount_;
}

ErrHandling::Iterator::Iterator(ErrHandling& handler) : handler_(handler) {
    handler_.lock_.Lock(0);
}

ErrHandling::Iterator::~Iterator() {
    handler_.lock_.Unlock();
}

uint16_t ErrHandling::Iterator::GetKeptCount() const {
    return handler_.keptCount_;
}

bool ErrHandling::Iterator::HasMore() const {
    return position_ < handler_.keptCount_ && handler_.totalCount_ != 0;
}

const ErrHandling::DescibeError* ErrHandling::Iterator::Next() {
    if (!HasMore()) return nullptr;
    return handler_.records_[position_++].get();
}
