// Interface module of the language texts.
#include "vq4/langinterface.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/exception_report.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_deferred_notice.h"
#include "foundation/msc_thread.h"

namespace {

constexpr const char* kModule = "exports/langinterface";

// Serialises every export of the module; taken before the reader's own lock.
MscLockable& DllLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("lang-dll-lock");
    return lock;
}

LangFileCollector* g_collector = nullptr;
LangReader* g_reader = nullptr;

std::string g_text, g_description, g_headline, g_element;

const char* Safe(const char* s) {
    return s ? s : "";
}

void DeleteObjects() {
    delete g_reader;
    g_reader = nullptr;
    delete g_collector;
    g_collector = nullptr;
}

}  // namespace

int initLanguageDLL(const char* directory, const char* pattern) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    MscLockGuard guard(DllLock());
    if (g_reader) return 0;
    if (!directory || !pattern) return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            g_collector = new (std::nothrow) LangFileCollector(directory, pattern);
            if (!g_collector) return -3;
            std::vector<LangFileCollector::Unreadable> failed;
            // The chosen language's file may be one that could not even be listed.
            if (g_collector->StoredLanguageMissing()) failed = g_collector->GetUnreadableFiles();
            std::vector<uint16_t> order{g_collector->GetSelectedLanguage()};
            for (const LangFileCollector::LangFile& file : g_collector->GetFiles())
                if (file.GetLanguageNumber() != order.front())
                    order.push_back(file.GetLanguageNumber());
            // The chosen language first, then the others by number: a file that cannot be
            // read leaves the program in a language that can.
            std::exception_ptr firstFault;
            for (uint16_t number : order) {
                g_collector->SelectForThisRun(number);
                const std::string path = g_collector->GetSelectedFileName();
                try {
                    g_reader = new (std::nothrow) LangReader(path);
                } catch (...) {
                    if (!firstFault) firstFault = std::current_exception();
                    failed.push_back({path, LangReader::CaughtReason()});
                    continue;
                }
                if (!g_reader) {
                    DeleteObjects();
                    return -4;
                }
                break;
            }
            if (!g_reader) {
                if (firstFault) std::rethrow_exception(firstFault);
                return -1;
            }
            // Said in the language the program now speaks, and logged.
            if (g_collector->StoredLanguageMissing() && failed.empty()) {
                // No file of the chosen language at all (deleted, moved): told as an
                // unreadable one is, naming where it was looked for.
                const std::string number = std::to_string(g_collector->GetStoredLanguage());
                const std::string where = (std::filesystem::path(directory) / pattern).string();
                reportNote("no language file of the chosen language " + number + " (" + where +
                               "); the texts of " + g_collector->GetSelectedFileName() +
                               " are used",
                           kModule);
                // The box names the language and the folder; the operator knows no numbers
                // and no file patterns.
                const std::string nameId = "language_name_" + number;
                std::string name = LangReader::GetText("LANGUAGE_DIALOG", nameId);
                if (name.empty() || name == nameId) name = number;
                MscDeferredNotice::Add("MESSAGE_MAINPANEL", "MSG_LANGUAGE_FILE_MISSING", "",
                                       {{name}, {std::filesystem::path(directory).string()}});
            }
            for (const LangFileCollector::Unreadable& f : failed) {
                reportNote("language file " + f.path + " cannot be read (" + f.reason +
                               "); the texts of " + g_collector->GetSelectedFileName() +
                               " are used",
                           kModule);
                MscDeferredNotice::Add("MESSAGE_MAINPANEL", "MSG_LANGUAGE_FILE_UNREADABLE", "",
                                       {{f.path}, {f.reason, true}});
            }
            return 0;
        },
        [] { DeleteObjects(); });
}

int doneLanguageDLL() {
    VQ4_EXIT_GATE(0);
    MscLockGuard guard(DllLock());
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        DeleteObjects();
        return 0;
    });
}

int langReadFromFile(const char* path) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    MscLockGuard guard(DllLock());
    return vq4::Export(kModule, g_reader != nullptr, [&] {
        g_reader->ReadFromFile(Safe(path));
        return 0;
    });
}

// Refused at exit, a text call answers with its key as it does without texts, but in the
// caller's own storage: the module's copies may be gone by then.
const char* langGetTextFromID(const char* panel, const char* id) {
    VQ4_EXIT_GATE(Safe(id));
    MscLockGuard guard(DllLock());
    g_text = Safe(id);
    vq4::Guard<int>(kModule, 0, [&] {
        if (g_reader) g_text = LangReader::GetText(Safe(panel), Safe(id));
        return 0;
    });
    return g_text.c_str();
}

const char* langGetDescriptionFromID(const char* panel, const char* id) {
    VQ4_EXIT_GATE(Safe(id));
    MscLockGuard guard(DllLock());
    g_description = Safe(id);
    vq4::Guard<int>(kModule, 0, [&] {
        if (g_reader) g_description = LangReader::GetDescription(Safe(panel), Safe(id));
        return 0;
    });
    return g_description.c_str();
}

const char* langGetHeadlineFromName(const char* panel) {
    VQ4_EXIT_GATE(Safe(panel));
    MscLockGuard guard(DllLock());
    g_headline = Safe(panel);
    vq4::Guard<int>(kModule, 0, [&] {
        if (g_reader) g_headline = LangReader::GetHeadline(Safe(panel));
        return 0;
    });
    return g_headline.c_str();
}

const char* langGetElementFromID(const char* panel, const char* id, unsigned short index) {
    VQ4_EXIT_GATE(Safe(id));
    MscLockGuard guard(DllLock());
    g_element = Safe(id);
    vq4::Guard<int>(kModule, 0, [&] {
        if (g_reader) g_element = LangReader::GetElement(Safe(panel), Safe(id), index);
        return 0;
    });
    return g_element.c_str();
}

unsigned short langGetNumberOfElement(const char* panel, const char* id) {
    VQ4_EXIT_GATE(0);
    MscLockGuard guard(DllLock());
    return vq4::Guard<unsigned short>(kModule, 0, [&]() -> unsigned short {
        if (!g_reader) return 0;
        return LangReader::GetNumberOfElements(Safe(panel), Safe(id));
    });
}
