// Interface module of the error handler.
#include "vq4/errinterface.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "foundation/err_handling.h"
#include "foundation/export_frame.h"
#include "foundation/msc_exit.h"

namespace {

constexpr const char* kModule = "exports/errinterface";

// Guards all the variables below. It is not recursive, so code that runs while an export holds it
// must not call another export of this module on the same thread.
std::mutex g_mutex;
// Owned by this module: created in initErrHandlerDLL and deleted in doneErrHandlerDLL or after a
// failed start.
ErrHandling* g_handler = nullptr;
std::unique_ptr<MscBase> g_errorList;
ErrCallbackFunction g_callback = nullptr;
bool g_initialised = false;

// The handler's own notification does nothing; nothing in the system waits for it.
void IgnoreRecord(const ErrHandling::DescibeError*) {}

// The copy includes the closing zero and comes from new[], so it has to be released with delete[],
// as DeleteArray does.
char* CopyText(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void DeleteArray(ErrArrayRecord** array, unsigned short* count) {
    // With a count of 0 the array pointer is not even read, so a caller may pass an unset pointer
    // as long as the count is 0.
    if (*count == 0) return;
    if (*array) {
        for (unsigned short i = 0; i < *count; ++i) {
            delete[](*array)[i].text;
            delete[](*array)[i].source;
            delete[](*array)[i].time;
        }
        delete[] * array;
    }
    *count = 0;
    *array = nullptr;
}

}  // namespace

int initErrHandlerDLL(const char* logFilePath, const char* errorTextFilePath,
                      ErrCallbackFunction callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A repeated call succeeds but ignores its arguments; the first paths and callback stay in
    // force.
    if (g_initialised) return 0;
    if (!logFilePath || !errorTextFilePath) return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            g_callback = callback;
            g_handler = new ErrHandling(logFilePath, &IgnoreRecord);
            // The list manager is optional: without a registered factory g_errorList stays empty
            // and the start still succeeds.
            if (auto factory = ErrHandlingHooks::GetErrorListManagerFactory())
                g_errorList = factory(errorTextFilePath);
            g_initialised = true;
            MscExit::Started(MscExit::kErrorHandler, [] { doneErrHandlerDLL(); });
            return 0;
        },
        [] {
            g_errorList.reset();
            delete g_handler;
            g_handler = nullptr;
            g_callback = nullptr;
            g_initialised = false;
        });
}

int doneErrHandlerDLL() {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return 0;
    MscExit::Done(MscExit::kErrorHandler);
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        g_errorList.reset();
        ErrHandling* handler = g_handler;
        // Cleared before the delete, so g_handler does not point to a half-destroyed object while
        // the destructor runs.
        g_handler = nullptr;
        delete handler;
        g_callback = nullptr;
        g_initialised = false;
        return 0;
    });
}

int errReadErrorArray(ErrArrayRecord** array, unsigned short* count) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised, [&] {
        if (!array || !count) return -3;
        // Frees the array from an earlier call first, so one pair of variables can be reused.
        // Before the first call the count must be 0, or the unset pointer would be freed.
        DeleteArray(array, count);
        ErrHandling::Iterator it(*g_handler);
        unsigned short kept = it.GetKeptCount();
        *count = kept;
        if (kept == 0) return 0;
        // The parentheses set all fields to zero. The clean-up below needs that, as it deletes the
        // texts of a record that may be only partly filled.
        auto* records = new ErrArrayRecord[kept]();
        unsigned short filled = 0;
        try {
            // The second test keeps the loop inside the array, whose size was fixed from the count
            // taken earlier.
            while (it.HasMore() && filled < kept) {
                const ErrHandling::DescibeError* e = it.Next();
                ErrArrayRecord& r = records[filled];
                r.number = e->GetNumber();
                r.text = CopyText(e->GetText());
                r.source = CopyText(e->GetSource());
                r.time = CopyText(e->GetTime().ToText());
                ++filled;
            }
        } catch (...) {
            // The record being filled may already own some texts, so it is counted too. If copying
            // the source of the third record fails, filled is 2 and n is 3: two full records and
            // the started one are freed.
            unsigned short n = static_cast<unsigned short>(filled + 1);
            DeleteArray(&records, &n);
            *count = 0;
            throw;
        }
        *array = records;
        *count = filled;
        return 0;
    });
}

int errDeleteErrorArray(ErrArrayRecord** array, unsigned short* count) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised, [&] {
        if (!array || !count) return -3;
        // The memory is released in the module that allocated it, so callers use this export and
        // not their own delete.
        DeleteArray(array, count);
        return 0;
    });
}

int errSetCallbackFunction(ErrCallbackFunction callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised, [&] {
        g_callback = callback;
        return 0;
    });
}

int errResetErrHandler() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised, [] {
        g_handler->Clear();
        return 0;
    });
}

int errShowErrorHandlerDialog() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // Only the flag is copied under the lock. With the lock held, a dialog that called an export
    // such as errReadErrorArray on this thread would block itself.
    bool initialised;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        initialised = g_initialised;
    }
    // The modal dialog runs without the module lock, so other callers are not held up.
    return vq4::Export(kModule, initialised, [] {
        auto show = ErrHandlingHooks::GetErrorHandlerDialog();
        if (!show) return -3;  // no dialog layer: the window cannot be created
        return show() < 0 ? -3 : 0;
    });
}
