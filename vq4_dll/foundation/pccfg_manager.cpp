/*
 * Keeps the declared parameters in step with the per-user settings store. The constructor builds
 * the container, registers the manager, makes sure the key exists and loads the values with
 * ReadAll. The setters then change memory only, and WriteAll, which the destructor also runs,
 * stores the result. The private helpers that read or write a value bracket their work with
 * OpenKey and CloseKey. The single-integer functions bypass the container and go straight to the
 * store, creating sub keys on the way.
 */
#include "foundation/pccfg_manager.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "foundation/exception_report.h"
#include "foundation/msc_deferred_notice.h"
#include "foundation/msc_string.h"
#include "platform/registry.h"

namespace {

constexpr const char* kMakerKey = "Software\\Tarvo";
// A string value and its terminating zero must fit this buffer.
constexpr size_t kStringBuffer = 16383;
// So the longest value the writer takes is the longest the reader takes back.
constexpr size_t kLongestString = kStringBuffer - 1;

RegistryStore& Store() {
    return RegistryStore::CurrentUser();
}

// Cuts at backslashes and drops empty pieces: msg-dialog\left gives msg-dialog and left, and a
// leading, trailing or doubled backslash changes nothing. A name made only of backslashes gives an
// empty list.
std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Runs a store operation; library exceptions pass, anything else becomes a registry error
// naming the operation.
template <class Fn>
auto Guarded(const char* operation, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const EX_Base&) {
        // Rethrown as it is, so the caller still sees the specific type and text instead of a
        // general registry error.
        throw;
    } catch (...) {
        throw PcCfgManager::EX_Registry_Error(operation);
    }
}

}  // namespace

PcCfgManager::PcCfgManager(const std::string& applicationSubkey,
                           const std::string& layoutFilePath) {
    // If a later step throws, the destructor does not run, so nothing is written back by it. The
    // members already built are then released in reverse order, the registration before the
    // container.
    container_ = std::make_unique<PcCfgContainer>(layoutFilePath);
    registration_ = std::make_unique<MscSingleInstance<PcCfgManager>>(this);
    if (applicationSubkey.empty()) throw EX_ManagerObjectNotCreated();
    keyPath_ = std::string(kMakerKey) + "\\" + applicationSubkey;

    // Whatever the start adds to the file (the key, missing defaults) is one rewrite.
    RegistryStore::Batch batch(Store());
    if (Store().KeyExists(keyPath_)) {
        ReadAll();
    } else {
        // First start on this PC: create the key and store every default.
        if (!Store().CreateKey(kMakerKey)) throw EX_CannotCreateKey(kMakerKey);
        if (!Store().CreateKey(keyPath_)) throw EX_CannotCreateKey(keyPath_);
        // The container still holds the layout defaults here, so this stores them. ReadAll then
        // loads them the same way as on a later start.
        WriteAll();
        ReadAll();
    }
    if (!batch.Commit()) throw EX_Registry_Error("writting the settings file");
    // A settings file the store could not read was moved aside; the log has it already, the
    // operator hears of it once the language texts are read.
    if (const auto aside = Store().TakeSetAsideNotice()) {
        // The reason picks the message and the ports pick its ending: a file that was too large,
        // with ports, gives MSG_SETTINGS_FILE_SET_ASIDE_PORTS. The joined list, such as "COM1,
        // COM2", is passed as an argument only in the _PORTS case.
        const bool tooLarge = aside->reason == RegistryStore::SetAside::Reason::TooLarge;
        std::string ports;
        for (const std::string& port : aside->ports) ports += (ports.empty() ? "" : ", ") + port;
        const std::string id = std::string(tooLarge ? "MSG_SETTINGS_FILE_SET_ASIDE"
                                                    : "MSG_SETTINGS_FILE_UTF16") +
                               (ports.empty() ? "" : "_PORTS");
        std::vector<MscDeferredNotice::Arg> args;
        if (!ports.empty()) args.push_back({ports});
        MscDeferredNotice::Add("MESSAGE_MAINPANEL", id, aside->path, std::move(args));
    }
}

PcCfgManager::~PcCfgManager() {
    try {
        // Comes first because it needs the container. An exception must not leave a destructor, as
        // that would end the program through std::terminate.
        WriteAll();
    } catch (...) {
        // Settings that cannot be stored are lost; the program still ends cleanly.
    }
    CloseKey();
    registration_.reset();
    container_.reset();
}

PcCfgContainer::Parameter* PcCfgManager::GetParameter(const std::string& name) const {
    return container_ ? container_->GetParameter(name) : nullptr;
}

bool PcCfgManager::SetStringParameter(const std::string& name, const std::string& value) {
    auto* p = GetParameter(name);
    // This type test is what makes the static_cast below valid.
    if (!p || p->GetType() != 1) return false;
    // A value the next start could not read back would stop it: refused here, where the caller
    // still hears of it.
    std::string trimmed = value;
    // Trimmed before it is measured, since only the trimmed text is stored: 16,382 characters plus
    // trailing blanks are accepted, 16,383 left after trimming are refused.
    mscTrim(trimmed);
    if (trimmed.size() > kLongestString) {
        reportRefusal(kMscReasonSettingTooLong,
                      "the value " + name + " of " + std::to_string(trimmed.size()) + " characters",
                      "foundation/pccfg_manager.cpp");
        return false;
    }
    static_cast<PcCfgContainer::StringParameter*>(p)->SetValue(trimmed);
    return true;
}

bool PcCfgManager::SetIntegerParameter(const std::string& name, int32_t value) {
    auto* p = GetParameter(name);
    if (!p || p->GetType() != 2) return false;
    static_cast<PcCfgContainer::IntegerParameter*>(p)->SetValue(value);
    return true;
}

// For each string or integer parameter, a missing value is first written with the default, an
// unreadable one is then replaced by the default, and otherwise the stored value is loaded.
// Parameters of another type are passed over.
void PcCfgManager::ReadAll() {
    for (const auto& [name, parameter] : container_->GetParameters()) {
        if (parameter->GetType() == 1) {
            auto* p = static_cast<PcCfgContainer::StringParameter*>(parameter.get());
            if (!ValueExists(name)) WriteString(name, p->GetDefault());
            if (const char* why = Unreadable(name, 1)) {
                UseDefault(name, why);
                // The default goes to the store as well as to memory, so that the next start need
                // not fall back again.
                WriteString(name, p->GetDefault());
                p->SetValue(p->GetDefault());
                continue;
            }
            p->SetValue(ReadString(name));
        } else if (parameter->GetType() == 2) {
            auto* p = static_cast<PcCfgContainer::IntegerParameter*>(parameter.get());
            if (!ValueExists(name)) WriteInteger(name, p->GetDefault());
            if (const char* why = Unreadable(name, 2)) {
                UseDefault(name, why);
                WriteInteger(name, p->GetDefault());
                p->SetValue(p->GetDefault());
                continue;
            }
            p->SetValue(ReadInteger(name));
        }
    }
}

// Applies the same tests as ReadString and ReadInteger but answers with a reason instead of
// throwing. Keep them in step: a value let through here and rejected there would make ReadAll
// throw. With the terminating zero counted, 16,382 characters fit and 16,383 do not.
const char* PcCfgManager::Unreadable(const std::string& name, int type) {
    OpenKey();
    const auto value = Store().QueryValue(keyPath_, name);
    CloseKey();
    if (!value) return nullptr;  // the read itself reports a value that went meanwhile
    if (type == 2)
        return value->type == RegistryStore::ValueType::Dword ? nullptr
                                                              : kMscReasonSettingNotNumber;
    if (value->type != RegistryStore::ValueType::String) return kMscReasonSettingNotText;
    return value->text.size() + 1 > kStringBuffer ? kMscReasonSettingTooLong : nullptr;
}

void PcCfgManager::UseDefault(const std::string& name, const char* reason) {
    const std::string file = Store().GetFilePath().string();
    // Said once per value and file, however many managers meet it before it is rewritten.
    static std::mutex toldMutex;
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::set<std::string>& told = *new std::set<std::string>;
    {
        std::lock_guard<std::mutex> lock(toldMutex);
        // The second member of the insert result is false for an entry already present, so a
        // repeat ends here. The line breaks keep file, key and name apart. The lock ends with this
        // block, before the reporting calls.
        if (!told.insert(file + "\n" + keyPath_ + "\n" + name).second) return;
    }
    reportNote("settings file " + file + ": the value " + name + " cannot be read (" + reason +
                   "), its default is used",
               "foundation/pccfg_manager.cpp");
    MscDeferredNotice::Add("MESSAGE_MAINPANEL", "MSG_SETTING_UNREADABLE", "",
                           {{name}, {file}, {reason, true}});
}

void PcCfgManager::WriteAll() {
    // One rewrite of the file for all parameters, and none when nothing changed.
    RegistryStore::Batch batch(Store());
    for (const auto& [name, parameter] : container_->GetParameters()) {
        if (parameter->GetType() == 1)
            WriteString(name,
                        static_cast<PcCfgContainer::StringParameter*>(parameter.get())->GetValue());
        else if (parameter->GetType() == 2)
            WriteInteger(
                name, static_cast<PcCfgContainer::IntegerParameter*>(parameter.get())->GetValue());
    }
    if (!batch.Commit()) throw EX_Registry_Error("writting the settings file");
}

// Holds no handle: it checks that the key still exists and sets a flag, while the store calls name
// the key by its path. It throws before the flag is set, which is why callers keep it outside
// their try blocks.
void PcCfgManager::OpenKey() {
    if (!Store().KeyExists(keyPath_)) throw EX_CannotOpenKey(keyPath_);
    keyOpen_ = true;
}

void PcCfgManager::CloseKey() {
    keyOpen_ = false;
}

bool PcCfgManager::ValueExists(const std::string& name) {
    OpenKey();
    bool exists = Store().QueryValue(keyPath_, name).has_value();
    CloseKey();
    return exists;
}

// The catch is there only to close the key on the way out; the exception goes on unchanged.
int32_t PcCfgManager::ReadInteger(const std::string& name) {
    OpenKey();
    try {
        auto value =
            Guarded("reading integer-value", [&] { return Store().QueryValue(keyPath_, name); });
        if (!value) throw EX_Registry_Error("parameter not exists");
        if (value->type != RegistryStore::ValueType::Dword)
            throw EX_Registry_Error("reading integer-value");
        CloseKey();
        return static_cast<int32_t>(value->dword);
    } catch (...) {
        CloseKey();
        throw;
    }
}

std::string PcCfgManager::ReadString(const std::string& name) {
    OpenKey();
    try {
        auto value =
            Guarded("reading string-value", [&] { return Store().QueryValue(keyPath_, name); });
        if (!value) throw EX_Registry_Error("parameter not exists");
        if (value->type != RegistryStore::ValueType::String ||
            value->text.size() + 1 > kStringBuffer)
            throw EX_Registry_Error("reading string-value");
        CloseKey();
        // Cuts the text at the first embedded zero. Without one, find gives npos and substr
        // returns the whole text.
        return value->text.substr(0, value->text.find('\0'));
    } catch (...) {
        CloseKey();
        throw;
    }
}

// The cast keeps the bit pattern: -1 is stored as 4294967295, and the cast in ReadInteger turns it
// back into -1. A store that answers false and one that throws both end in an exception, with the
// key closed first.
void PcCfgManager::WriteInteger(const std::string& name, int32_t value) {
    OpenKey();
    bool ok = false;
    try {
        ok = Guarded("writting integer-value", [&] {
            return Store().SetDword(keyPath_, name, static_cast<uint32_t>(value));
        });
    } catch (...) {
        CloseKey();
        throw;
    }
    CloseKey();
    if (!ok) throw EX_Registry_Error("writting integer-value");
}

void PcCfgManager::WriteString(const std::string& name, const std::string& value) {
    // Catches texts that did not come through SetStringParameter, such as an overlong default from
    // the layout.
    if (value.size() > kLongestString) throw EX_Registry_Error("writting string-value");
    OpenKey();
    bool ok = false;
    try {
        ok = Guarded("writting string-value",
                     [&] { return Store().SetString(keyPath_, name, value); });
    } catch (...) {
        CloseKey();
        throw;
    }
    CloseKey();
    if (!ok) throw EX_Registry_Error("writting string-value");
}

// The last part is the value name, returned through value; the parts before it are sub keys,
// created one level at a time. For msg-dialog\left the result is keyPath_ followed by \msg-dialog,
// and value is left. An empty name would give an empty value name, so both callers test for that
// first.
std::string PcCfgManager::ResolveValueKey(const std::string& valueName, std::string& value) {
    std::vector<std::string> parts = SplitName(valueName);
    value = parts.empty() ? std::string() : parts.back();
    std::string key = keyPath_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        key += "\\" + parts[i];
        if (!Store().KeyExists(key) && !Store().CreateKey(key))
            throw std::runtime_error("cannot create the registry key " + key);
    }
    return key;
}

int32_t PcCfgManager::ReadRegistryInteger(const std::string& valueName, int32_t defaultValue) {
    if (SplitName(valueName).empty()) return defaultValue;
    OpenKey();
    try {
        std::string value;
        std::string key = ResolveValueKey(valueName, value);
        auto stored = Store().QueryValue(key, value);
        int32_t result = defaultValue;
        // A stored value of another type counts as missing and is overwritten with the default.
        // When that write fails, the function throws rather than answering the default.
        if (stored && stored->type == RegistryStore::ValueType::Dword) {
            result = static_cast<int32_t>(stored->dword);
        } else if (!Store().SetDword(key, value, static_cast<uint32_t>(defaultValue))) {
            throw std::runtime_error("cannot write the registry value " + valueName);
        }
        CloseKey();
        return result;
    } catch (...) {
        CloseKey();
        throw;
    }
}

// Does not wait for WriteAll. A failed write raises std::runtime_error, so a handler for EX_Base
// alone does not catch it, whereas a missing main key still gives EX_CannotOpenKey.
void PcCfgManager::WriteRegistryInteger(const std::string& valueName, int32_t value) {
    if (SplitName(valueName).empty()) return;
    OpenKey();
    try {
        std::string name;
        std::string key = ResolveValueKey(valueName, name);
        if (!Store().SetDword(key, name, static_cast<uint32_t>(value)))
            throw std::runtime_error("cannot write the registry value " + valueName);
    } catch (...) {
        CloseKey();
        throw;
    }
    CloseKey();
}
