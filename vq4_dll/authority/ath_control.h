#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

// The authority control: the level in force, the password it was entered with and the named
// levels. Exactly one exists (registered as the single AthControl); the VQ4 control derives
// from it and supplies the rules for entering a level.
class AthControl : public MscBase {
  public:
    // One named level: its number and its name, which is also its key in language section
    // "AUTHORITY".
    class LevelItem {
      public:
        LevelItem() = default;
        LevelItem(uint16_t level, std::string name) : level_(level), name_(std::move(name)) {}

        uint16_t GetLevel() const { return level_; }
        const std::string& GetName() const { return name_; }
        void Set(uint16_t level, const std::string& name) {
            level_ = level;
            name_ = name;
        }
        // The name's text in "AUTHORITY", then " [", its description and "]" when there is one.
        std::string GetDisplayName() const;

      private:
        uint16_t level_ = 0;
        std::string name_;
    };

    explicit AthControl(uint16_t numberOfLevels);
    ~AthControl() override;
    AthControl(const AthControl&) = delete;
    AthControl& operator=(const AthControl&) = delete;

    uint16_t GetCurrentLevel() const { return currentLevel_.load(); }
    void SetCurrentLevel(uint16_t level) { currentLevel_ = level; }
    // A copy of the password the current level was entered with.
    std::string GetPassword() const;
    uint16_t GetNumberOfLevels() const { return numberOfLevels_; }
    const std::vector<LevelItem>& GetLevels() const { return levels_; }

    // A copy of the level records of the registered control (EX_InstanceNotExists without).
    static std::vector<LevelItem> GetLevelList();

    // 1 accepted, 0 refused.
    virtual int SetLevel(uint16_t level, const std::string& password, bool push);
    // True when a valid service key file for the level is present.
    virtual bool CheckKeyFile(uint16_t level);
    // Replaces the current password; the old one is wiped.
    virtual void SetPassword(const std::string& password);

  protected:
    std::vector<LevelItem>& Levels() { return levels_; }

  private:
    std::unique_ptr<MscSingleInstance<AthControl>> registration_;
    std::atomic<uint16_t> currentLevel_{0};
    mutable std::mutex passwordMutex_;
    std::string password_;
    std::vector<LevelItem> levels_;
    uint16_t numberOfLevels_;
};
