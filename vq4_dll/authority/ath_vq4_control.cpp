/*
 * Decides whether a log-in to an access level succeeds and, when it does, puts the level in force
 * and can tell the scanner. SetLevel turns the typed text into capitals, picks the proof the level
 * needs (none, the scanner's answer, a stored hash, or a hash plus a key file) and changes state
 * only once that proof holds. The accepted password is handed to the base class, from which
 * SendAccessLevel fetches it again. Local copies of secrets stand under a WipeOnExit guard.
 */
#include "authority/ath_vq4_control.h"

#include <cstdio>

#include "authority/ath_key_media.h"
#include "authority/ath_secret.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/misc_info_file.h"
#include "foundation/msc_string.h"
#include "foundation/vq4_message_ids.h"
#include "platform/system_dialogs.h"

namespace {

// Wipes a local secret on every way out.
class WipeOnExit {
  public:
    // Keeps a reference, so the string must be declared before its guard: locals die in reverse
    // order, and the wipe has to run while the string still exists.
    explicit WipeOnExit(std::string& secret) : secret_(secret) {}
    ~WipeOnExit() { AthSecret::Wipe(secret_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    std::string& secret_;
};

// A uint8_t needs two hex digits at most, so four bytes hold them and the terminator: 0x15 gives
// "15", 5 gives "5" without a leading zero.
std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

AthVQ4Control::EX_CannotSendCommand::EX_CannotSendCommand(uint8_t command)
    : EX_Base("AthVQ4Control::EX_CannotSendCommand"), command_(command) {
    GetStream() << "cannot send command 0x" << Hex(command);
}

AthVQ4Control::AthVQ4Control(AthPasswordCallback passwordCallback,
                             const std::string& deviceInfoFilePath, bool defaultPasswordWarning,
                             const std::string& makerSecretsPath, AthLevelSender levelSender)
    : AthControl(5),
      passwordCallback_(passwordCallback),
      deviceInfoFilePath_(deviceInfoFilePath),
      defaultPasswordWarning_(defaultPasswordWarning),
      maker_(AthMakerSecrets::Read(makerSecretsPath)),
      levelSender_(levelSender) {
    // The index is only the place in the list; the numbers have a gap, so index 3 holds level 5.
    Levels()[0].Set(1, "user");
    Levels()[1].Set(2, "maintenance");
    Levels()[2].Set(3, "customer");
    Levels()[3].Set(5, "tarvo-production");
    Levels()[4].Set(6, "tarvo-development");
    if (!deviceInfoFilePath_.empty()) {
        const std::vector<std::string> lines = MscInfoFile::ReadLines(deviceInfoFilePath_);
        if (lines.size() >= 8) {
            defaultHash_[0] = mscGetQuotedText(lines[6]);
            defaultHash_[1] = mscGetQuotedText(lines[7]);
        }
    }
}

AthVQ4Control::~AthVQ4Control() = default;

const std::string& AthVQ4Control::DefaultHash(uint16_t level) const {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const std::string& none = *new std::string;
    if (level == 2) return defaultHash_[0];
    if (level == 3) return defaultHash_[1];
    return none;
}

bool AthVQ4Control::HasDefaultPassword(uint16_t level) const {
    return AthSecret::IsHash(DefaultHash(level));
}

namespace {
// A refused log-in is the operator's matter: logged as a refusal, never with the password.
int RefuseLogIn(uint16_t level) {
    reportRefusal("the password does not match", "log-in at level " + std::to_string(level),
                  "authority/ath_vq4_control.cpp");
    // Becomes SetLevel's own answer: 0 for refused, 1 for accepted.
    return 0;
}
}  // namespace

int AthVQ4Control::SetLevel(uint16_t level, const std::string& password, bool push) {
    // Levels 0 and 1 need no password, so the minimum length starts at 2. It also keeps an empty
    // scanner password from matching an empty entry.
    if (level >= 2 && password.size() < 6) return RefuseLogIn(level);
    // Hashes are checked against capitals, so they must have been made from capitals; the
    // scanner's answer is compared as delivered.
    std::string typed = mscToUpperCopy(password);
    WipeOnExit wipeTyped(typed);

    bool accepted = false;
    bool warn = false;
    uint16_t newLevel = level;
    switch (level) {
        case 0:
        case 1:
            accepted = true;
            break;
        case 2:
        case 3: {
            std::string scanner;
            WipeOnExit wipeScanner(scanner);
            // If the scanner answers, its password alone decides. The default hash counts only
            // without a callback or when the callback returns false.
            if (passwordCallback_ && passwordCallback_(level, scanner)) {
                // The scanner keeps its passwords in fields of eight bytes filled with zeros.
                const size_t end = scanner.find('\0');
                if (end != std::string::npos) scanner.resize(end);
                accepted = AthSecret::Equal(typed, scanner);
                warn = defaultPasswordWarning_;
            } else {
                accepted = AthSecret::Verify(typed, DefaultHash(level));
                // A scanner that could not be asked is not told either, whatever the caller
                // wanted.
                push = false;
            }
            break;
        }
        case 5:
        case 6:
            // The key file is searched for only after the password has matched.
            accepted = AthSecret::Verify(typed, maker_.PasswordHash(level)) && CheckKeyFile(level);
            break;
        case 133:
            accepted = AthSecret::Verify(typed, maker_.PasswordHash(5));
            // 133 is only a way of asking: level 5 is put in force and sent, while a refusal is
            // logged under 133.
            newLevel = 5;
            break;
        default:
            break;
    }
    if (!accepted) return RefuseLogIn(level);

    SetCurrentLevel(newLevel);
    // Must come before the sending, because SendAccessLevel takes the password from GetPassword.
    SetPassword(typed);
    if (push) SendAccessLevel(newLevel);
    // warn is set only when the scanner supplied the password, so a match here means that the
    // scanner still uses the default one.
    if (warn && AthSecret::Verify(typed, DefaultHash(newLevel)))
        ShowDefaultPasswordWarning(newLevel);
    return 1;
}

bool AthVQ4Control::CheckKeyFile(uint16_t level) {
    try {
        const std::string& hash = maker_.KeyCodeHash(level);
        // Without a usable hash no key word could match, so the drives are not searched.
        if (!AthSecret::IsHash(hash)) return false;
        const std::string number = std::to_string(level);
        for (const auto& root : AthKeyMedia::SearchRoots()) {
            // Media written on other systems may carry the name in capitals.
            for (const std::string& name : {"vq4su" + number + ".dat", "VQ4SU" + number + ".DAT"}) {
                std::string word = AthKeyMedia::ReadKeyWord(root / name);
                WipeOnExit wipeWord(word);
                // A word that does not match leaves the other spelling and the remaining roots to
                // be tried.
                if (!word.empty() && AthSecret::Verify(word, hash)) return true;
            }
        }
    } catch (...) {
        // A drive or file that cannot be read counts as no key file.
    }
    return false;
}

void AthVQ4Control::SetPassword(const std::string& password) {
    AthControl::SetPassword(password);
}

void AthVQ4Control::SendAccessLevel(uint16_t level) {
    std::string password = GetPassword();
    WipeOnExit wipePassword(password);
    // A missing sender counts as a missing acknowledgement; the guard wipes the copy when this
    // throws, too.
    if (!levelSender_ || !levelSender_(level, password))
        throw EX_CannotSendCommand(Vq4MessageId::kAccessLevel);
}

void AthVQ4Control::SendCurrentAccessLevel() {
    SendAccessLevel(GetCurrentLevel());
}

std::string AthVQ4Control::GetLevelDisplayName(uint16_t level,
                                               const std::vector<LevelItem>& levels) {
    for (const auto& item : levels)
        if (item.GetLevel() == level) return item.GetDisplayName();
    return {};
}

void AthVQ4Control::ShowDefaultPasswordWarning(uint16_t level) {
    SystemDialogs::MessageRequest request;
    request.text = mscSubstituteFirst(LangReader::GetText("AUTHORITY", "msg_default_pw"),
                                      GetLevelDisplayName(level, GetLevels()));
    request.caption = LangReader::GetDescription("AUTHORITY", "msg_default_pw");
    request.buttons = SystemDialogs::Buttons::Ok;
    request.icon = SystemDialogs::Icon::Information;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}
