// Interface module of the PC settings.
#include "vq4/pccfginterface.h"

#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "foundation/export_frame.h"
#include "foundation/pccfg_manager.h"

namespace {

// Keeps one settings manager for the whole library and offers it as plain C functions. The init
// function creates it, the done function writes the settings and deletes it, and the calls between
// pass through Run, which requires that it exists. Where a call has a name or value, -3 means a
// null or unsuitable name and -4 an unusable value or buffer. No lock is taken here.
constexpr const char* kModule = "exports/pccfginterface";

// Owned by this module from a successful init until done; null means not started.
PcCfgManager* g_manager = nullptr;

template <class Body>
int Run(Body&& body) {
    // The bodies use g_manager without a test of their own and rely on this condition.
    return vq4::Export(kModule, [] { return g_manager != nullptr; }, std::forward<Body>(body));
}

}  // namespace

int initPcCfgManagerDLL(const char* applicationSubkey, const char* layoutFilePath) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // A repeated init succeeds but ignores its arguments: the first subkey and layout file stay in
    // force.
    if (g_manager) return 0;
    if (!applicationSubkey || !layoutFilePath) return vq4::kNotInitialised;
    try {
        // The pointer is set only when the constructor has finished, so after a failure the module
        // is still unstarted and init can be tried again.
        g_manager = new PcCfgManager(applicationSubkey, layoutFilePath);
        return 0;
    } catch (const EX_Base& ex) {
        reportException(ex, kModule, __LINE__);
        return vq4::kException;
    } catch (const std::exception& ex) {
        reportStdException(ex, kModule, __LINE__);
        return vq4::kException;
    } catch (...) {
        // An exception of unknown type is wrapped, so that it can be reported like the others, and
        // has its own code, -3.
        EX_NotDefined nd(kModule, __LINE__);
        reportException(nd, nullptr, 0);
        return -3;
    }
}

int donePcCfgManagerDLL() {
    VQ4_EXIT_GATE(0);
    if (!g_manager) return 0;
    return vq4::Guard<int>(kModule, vq4::kException, [] {
        // Ownership moves to a local and the global is cleared before the write. If WriteAll
        // throws, the manager is still deleted and the module counts as stopped.
        std::unique_ptr<PcCfgManager> manager(g_manager);
        g_manager = nullptr;
        // Written here, where a failure reaches the error handler; the destructor's own
        // write swallows it.
        manager->WriteAll();
        return 0;
    });
}

int pcCfgReadIntParameter(const char* name, int* value) {
    return Run([&] {
        if (!name) return -3;
        auto* p = g_manager->GetParameter(name);
        // Type 2 marks an integer parameter, and the cast below is valid only after this test. The
        // name is judged before the target, so a wrong name with a null target gives -3.
        if (!p || p->GetType() != 2) return -3;
        if (!value) return -4;
        *value = static_cast<PcCfgContainer::IntegerParameter*>(p)->GetValue();
        return 0;
    });
}

int pcCfgReadStrParameter(const char* name, char* buffer, int length) {
    return Run([&] {
        if (!name) return -3;
        auto* p = g_manager->GetParameter(name);
        // Type 1 marks a string parameter; the cast to StringParameter depends on it.
        if (!p || p->GetType() != 1) return -3;
        // The length counts 16 bits; a buffer that cannot hold even the terminating zero is
        // refused rather than left unterminated (a negative length would read as 65535).
        if (length < 1 || static_cast<uint16_t>(length) == 0) return -4;
        // A length of 70000 counts as 4464, so at most 4463 characters are copied.
        const auto size = static_cast<uint16_t>(length);
        if (!buffer) return -4;
        const std::string& text = static_cast<PcCfgContainer::StringParameter*>(p)->GetValue();
        // One byte stays free for the zero: "simulate" with length 5 is stored as "simu". A
        // shortened text is returned with 0 as well.
        size_t n = std::min<size_t>(text.size(), size - 1u);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return 0;
    });
}

int pcCfgWriteIntParameter(const char* name, int value) {
    return Run([&] {
        if (!name) return -3;
        return g_manager->SetIntegerParameter(name, value) ? 0 : -3;
    });
}

int pcCfgWriteStrParameter(const char* name, const char* value) {
    return Run([&] {
        if (!name) return -3;
        if (!value) return -4;
        // A refusal by the manager is reported with the same -3 as a null name.
        return g_manager->SetStringParameter(name, value) ? 0 : -3;
    });
}

int pcCfgReadParametersFromRegistry() {
    return Run([] {
        g_manager->ReadAll();
        return 0;
    });
}

int pcCfgWriteParametersToRegistry() {
    return Run([] {
        g_manager->WriteAll();
        return 0;
    });
}
