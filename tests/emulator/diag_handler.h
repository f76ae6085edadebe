#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/scanner_emulator.h"

// The scanner's diagnosis and authority side, taught to a ScannerEmulator: the level message
// 0x15, diagnosis reads 0x40 (answered by 'A'), diagnosis writes 0x42 with the write codes
// 101 to 110, the error list 0x50 / 0x55 (answered by 'Q' / 'V') and its clearing 0x52,
// configuration mode 0x11 / 0x12 (leaving it restarts the scanner: it is away for a while), the
// standard configuration 0x38, the look-up table 0x65 / 0x66, the output parameter
// 0x1A and the baud rate 0x19. With a maker key it also plays the lost-password procedure: it
// shows a code (item 11) and takes a super password derived from that code with the key (write
// 106), checked with its own derivation. Faults: no answer to an id, foreign messages before an
// answer.
namespace vq4emu {

class DiagScanner {
  public:
    struct ErrorRecord {
        uint16_t number = 0;
        uint16_t parameter = 0;
        uint16_t function = 0;
        uint32_t time = 0;
    };
    // A diagnosis write as the scanner took it.
    struct Write {
        uint16_t code = 0;
        uint16_t element = 0;
        Bytes payload;  // everything after code and element
        Bytes password;
    };

    // Installs its handlers on the emulator (replacing others of the same ids).
    explicit DiagScanner(ScannerEmulator& emu);
    DiagScanner(const DiagScanner&) = delete;
    DiagScanner& operator=(const DiagScanner&) = delete;

    // --- what the scanner holds -----------------------------------------------------------
    void SetItem(uint16_t item, const Bytes& datum);
    void SetItemText(uint16_t item, const std::string& text);
    // Slot 1 is the password of level 2, slot 2 that of level 3.
    void SetLevelPassword(uint16_t slot, const std::string& password);
    // Answer the password read with the eight-byte field filled with zero bytes.
    void SetPadPasswords(bool on) { padPasswords_ = on; }
    void SetErrorList(const std::vector<ErrorRecord>& records, uint16_t total);
    // Answer 0x50 with 'V' (and 0x55 with 'Q') to check that either is taken.
    void SetSwapErrorListAnswers(bool on) { swapErrorList_ = on; }
    // Last two bytes of the 0x66 answer (0x0001 success).
    void SetLookUpTableResult(uint16_t result) { lookUpTableResult_ = result; }
    // 0x11 is confirmed (true) or not answered.
    void SetConfirmConfigMode(bool on) { confirmConfigMode_ = on; }
    // After 0x12 the scanner restarts and is away this long (kRestartMs unless set; 0: it does
    // not restart).
    void SetRestartSilenceMs(int ms) { restartSilenceMs_ = ms; }
    // The answer of the window supervision calibration (write 101), 98 bytes: per item 0 to 5
    // the eight light paths LED 0 to LED 7, each 16-bit low byte first, then two bytes.
    void SetWindowCalibration(const Bytes& answer);
    // A word of a window calibration answer.
    static void PutCalibrationValue(Bytes& answer, int item, int led, uint16_t value);

    // --- the super password -------------------------------------------------------------
    // The maker's key (kMakerKeyBytes). With it the scanner shows a code of its own as item
    // 11 and takes write 106 only with the super password derived from that code: the new
    // password goes into the slot of level 3 and the scanner shows a new code. A wrong super
    // password is refused (the answer's echo names no write) and changes nothing. Without a
    // key (the default) item 11 comes from the table and write 106 is only recorded.
    static constexpr size_t kMakerKeyBytes = 32;
    void SetMakerKey(const Bytes& key);
    // The code the scanner shows now (empty without a key).
    std::string SuperPasswordCode() const;
    // The super password of a code under a key, as the scanner derives it.
    static std::string DeriveSuperPassword(const Bytes& key, const std::string& code);
    int SuperPasswordsTaken() const { return superTaken_.load(); }
    int SuperPasswordsRefused() const { return superRefused_.load(); }

    // --- faults -------------------------------------------------------------------------
    // Requests of this id get no answer (the acknowledgement still goes out).
    void SetNoAnswer(uint8_t id, bool on);
    // Before each answer, this many frames of another id (keep-alive style 0x14 with data).
    void SetForeignBeforeAnswer(int count) { foreign_ = count; }

    // --- what the scanner saw -----------------------------------------------------------
    uint16_t Level() const;
    std::string LevelPassword() const;  // the password of the last 0x15, padding removed
    int LevelMessages() const { return levelMessages_.load(); }
    std::vector<Write> Writes() const;
    std::vector<std::pair<uint16_t, uint16_t>> Reads() const;  // (item, element)
    bool InConfigMode() const { return configMode_.load(); }
    int Restarts() const { return restarts_.load(); }
    int ErrorListClears() const { return clears_.load(); }
    std::vector<Bytes> OutputParameters() const;
    std::vector<Bytes> Baudrates() const;
    int StandardConfigs() const { return standardConfigs_.load(); }
    int LookUpTableStarts() const { return lookUpTableStarts_.load(); }
    // The extra bytes (password, padding removed) of every protected request, by id.
    std::vector<std::pair<uint8_t, std::string>> ProtectedPasswords() const;

  private:
    void OnLevel(const Request& r, Responder& out);
    void OnRead(const Request& r, Responder& out);
    void OnWrite(const Request& r, Responder& out);
    void OnErrorList(const Request& r, Responder& out);
    void OnClearErrorList(const Request& r, Responder& out);
    void OnEnterConfig(const Request& r, Responder& out);
    void OnLeaveConfig(const Request& r, Responder& out);
    void Answer(Responder& out, uint8_t id, const Bytes& data);
    bool Silent(uint8_t id) const;
    void NoteProtected(const Request& r);
    // Write 106 under the lock: true when the super password was taken.
    bool TakeSuperPassword(const Bytes& payload);
    void NewSuperPasswordCode();

    ScannerEmulator& emu_;
    mutable std::mutex mutex_;
    std::map<std::pair<uint16_t, uint16_t>, Bytes> items_;
    std::string passwords_[2];
    Bytes windowCalibration_;
    Bytes makerKey_;
    std::string superCode_;
    std::vector<ErrorRecord> errors_;
    uint16_t errorTotal_ = 0;
    std::vector<Write> writes_;
    std::vector<std::pair<uint16_t, uint16_t>> reads_;
    std::vector<Bytes> outputParameters_;
    std::vector<Bytes> baudrates_;
    std::map<uint8_t, bool> noAnswer_;
    std::vector<std::pair<uint8_t, std::string>> protected_;
    uint16_t level_ = 0;
    std::string levelPassword_;
    std::atomic<bool> padPasswords_{false};
    std::atomic<bool> swapErrorList_{false};
    std::atomic<uint16_t> lookUpTableResult_{1};
    std::atomic<bool> confirmConfigMode_{true};
    std::atomic<int> restartSilenceMs_{kRestartMs};
    std::atomic<int> foreign_{0};
    std::atomic<int> levelMessages_{0};
    std::atomic<bool> configMode_{false};
    std::atomic<int> restarts_{0};
    std::atomic<int> clears_{0};
    std::atomic<int> standardConfigs_{0};
    std::atomic<int> lookUpTableStarts_{0};
    std::atomic<int> superTaken_{0};
    std::atomic<int> superRefused_{0};
    HandlerSet handlers_;  // last: goes first
};

}  // namespace vq4emu
