#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/pccfg_container.h"

// The PC settings of the program: the parameters declared in the PC layout file, held in memory
// and stored in the settings store (platform/registry.h) under
// HKEY_CURRENT_USER\Software\Tarvo\<application subkey>, one value per parameter named by its
// upper-cased name (string parameters as strings, integer parameters as 32-bit integers).
// Values changed in memory reach the store when the manager is destroyed or on WriteAll.
// Beside the declared parameters it reads and writes single integers by name, also in sub keys
// ("msg-dialog\left" is value left of sub key msg-dialog).
class PcCfgManager : public MscBase {
  public:
    class EX_ManagerObjectNotCreated : public EX_Base {
      public:
        EX_ManagerObjectNotCreated() : EX_Base("PcCfgManager::EX_ManagerObjectNotCreated") {
            GetStream() << "PC-manager-object cannot be created.";
        }
    };
    class EX_CannotCreateKey : public EX_Base {
      public:
        explicit EX_CannotCreateKey(const std::string& key)
            : EX_Base("PcCfgManager::EX_CannotCreateKey") {
            GetStream() << "Cannot create key " << key << ".";
        }
    };
    class EX_CannotOpenKey : public EX_Base {
      public:
        explicit EX_CannotOpenKey(const std::string& key)
            : EX_Base("PcCfgManager::EX_CannotOpenKey") {
            GetStream() << "Cannot open key " << key << ".";
        }
    };
    class EX_Registry_Error : public EX_Base {
      public:
        explicit EX_Registry_Error(const std::string& detail)
            : EX_Base("PcCfgManager::EX_Registry_Error") {
            GetStream() << "registry-error: " << detail << ".";
        }
    };

    // Reads the layout, registers the one manager, prepares the key (creating it with every
    // default on a first start) and loads every parameter. Fails with the exception of the
    // failing step; nothing stays registered then.
    PcCfgManager(const std::string& applicationSubkey, const std::string& layoutFilePath);
    // Writes every parameter to the store first.
    ~PcCfgManager() override;
    PcCfgManager(const PcCfgManager&) = delete;
    PcCfgManager& operator=(const PcCfgManager&) = delete;

    PcCfgContainer::Parameter* GetParameter(const std::string& name) const;
    // Memory only; false when the name denotes no parameter of that type, and for a string
    // (trimmed) of 16,383 characters or more, which the store could not give back.
    bool SetStringParameter(const std::string& name, const std::string& value);
    bool SetIntegerParameter(const std::string& name, int32_t value);

    // A stored value that cannot be read (a text too long, a value of the other type) counts as
    // missing: the parameter takes its default, which is stored, and the operator is told once
    // which file, which setting and why.
    void ReadAll();
    void WriteAll();

    // Single integers beside the declared parameters; an empty name does nothing (the read
    // answers the default). A missing value is written with the default.
    int32_t ReadRegistryInteger(const std::string& valueName, int32_t defaultValue);
    void WriteRegistryInteger(const std::string& valueName, int32_t value);

    // "Software\Tarvo\<subkey>".
    const std::string& GetKeyPath() const { return keyPath_; }

  private:
    void OpenKey();
    void CloseKey();
    bool ValueExists(const std::string& name);
    int32_t ReadInteger(const std::string& name);
    std::string ReadString(const std::string& name);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteString(const std::string& name, const std::string& value);
    // Why the stored value of a parameter of that type (1 string, 2 integer) cannot be read,
    // or null.
    const char* Unreadable(const std::string& name, int type);
    void UseDefault(const std::string& name, const char* reason);
    // The sub key path and value name of a name with backslashes, creating the sub keys.
    std::string ResolveValueKey(const std::string& valueName, std::string& value);

    bool keyOpen_ = false;
    std::string keyPath_;
    std::unique_ptr<PcCfgContainer> container_;
    std::unique_ptr<MscSingleInstance<PcCfgManager>> registration_;
};
