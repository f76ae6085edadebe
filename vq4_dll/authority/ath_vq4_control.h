#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authority/ath_control.h"
#include "authority/ath_maker_secrets.h"
#include "foundation/ex_base.h"

// Asks the scanner for the current password of level 2 or 3; true when it delivered one.
using AthPasswordCallback = bool (*)(uint16_t level, std::string& password);
// Sends the access level with the password to the scanner; true when it acknowledged it.
using AthLevelSender = bool (*)(uint16_t level, const std::string& password);

// The authority control of the VQ4 scanner.
//
//   level 1      always
//   level 2, 3   the scanner's password of the level; the default password of the level from
//                the device info file when the scanner cannot be asked
//   level 5, 6   the level's password and a valid service key file for the level
//   level 133    the level-5 password alone; level 5 is then in force
//
// Default passwords, the maker's passwords and the key codes are known only as salted hashes.
class AthVQ4Control : public AthControl {
  public:
    // Five named levels: user 1, maintenance 2, customer 3, tarvo-production 5,
    // tarvo-development 6. The default passwords of levels 2 and 3 are read from lines 7 and 8
    // of the device info file, the maker's secrets from the settings file (both may be empty
    // paths or missing files: the levels concerned are then closed). The scanner is asked and
    // told through the two callbacks (the library gives those of the diagnosis module); without
    // a sender a level cannot be sent.
    AthVQ4Control(AthPasswordCallback passwordCallback, const std::string& deviceInfoFilePath,
                  bool defaultPasswordWarning, const std::string& makerSecretsPath = "",
                  AthLevelSender levelSender = nullptr);
    ~AthVQ4Control() override;

    int SetLevel(uint16_t level, const std::string& password, bool push) override;
    bool CheckKeyFile(uint16_t level) override;
    void SetPassword(const std::string& password) override;

    // Message 0x15 with the given (or the current) level and the current password; throws
    // EX_CannotSendCommand when the scanner does not acknowledge it.
    void SendAccessLevel(uint16_t level);
    void SendCurrentAccessLevel();

    // Display name of the first record with that level; empty when none has it.
    static std::string GetLevelDisplayName(uint16_t level, const std::vector<LevelItem>& levels);

    // True when the device info file gave a default password hash for level 2 or 3.
    bool HasDefaultPassword(uint16_t level) const;
    // Replaces the maker's secrets (they are read once at construction).
    void SetMakerSecrets(const AthMakerSecrets& secrets) { maker_ = secrets; }

    class EX_CannotSendCommand : public EX_Base {
      public:
        explicit EX_CannotSendCommand(uint8_t command);
        uint8_t GetCommand() const { return command_; }

      private:
        uint8_t command_;
    };

  private:
    const std::string& DefaultHash(uint16_t level) const;
    void ShowDefaultPasswordWarning(uint16_t level);

    AthPasswordCallback passwordCallback_;
    std::string deviceInfoFilePath_;
    std::string defaultHash_[2];  // levels 2 and 3
    bool defaultPasswordWarning_;
    AthMakerSecrets maker_;
    AthLevelSender levelSender_;
};
