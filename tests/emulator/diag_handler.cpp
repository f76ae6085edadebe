/*
 * Plays a scanner's diagnosis and authority side for tests: the constructor binds message ids to
 * handlers, setters fix what the answers hold, handlers record the requests and reply, and getters
 * return copies of the records. One mutex guards the containers, strings and the level, while
 * single flags and counters are atomic, so tests can set and look while requests run. The mutex is
 * not recursive: NoteProtected() and Silent() lock it themselves and must be called outside a
 * locked block. Handlers that answer therefore note the request, gather the data under the lock,
 * let it go, and only then ask Silent() and reply.
 */
#include "emulator/diag_handler.h"

#include <sodium.h>

#include "foundation/vq4_message_ids.h"

namespace vq4emu {
namespace {

constexpr uint8_t kLevel = Vq4MessageId::kAccessLevel;
constexpr uint8_t kRead = Vq4MessageId::kDiagnosisRead;
constexpr uint8_t kAnswerId = Vq4MessageId::kDiagnosisAnswer;
constexpr uint8_t kWrite = Vq4MessageId::kDiagnosisWrite;
constexpr uint8_t kReadList = Vq4MessageId::kErrorListRead;
constexpr uint8_t kReadListTimestamped = Vq4MessageId::kErrorListReadTimestamped;
constexpr uint8_t kList = Vq4MessageId::kErrorList;
constexpr uint8_t kListTimestamped = Vq4MessageId::kErrorListTimestamped;
constexpr uint8_t kClearList = Vq4MessageId::kErrorListClear;
constexpr uint8_t kEnterConfig = Vq4MessageId::kEnterConfig;
constexpr uint8_t kLeaveConfig = Vq4MessageId::kLeaveConfig;
constexpr uint8_t kStandardConfig = Vq4MessageId::kStandardConfig;
constexpr uint8_t kTableStart = Vq4MessageId::kLookUpTableStart;
constexpr uint8_t kTableStop = Vq4MessageId::kLookUpTableStop;
constexpr uint8_t kOutputParameter = Vq4MessageId::kOutputParameter;
constexpr uint8_t kBaudrate = Vq4MessageId::kBaudrate;
constexpr uint8_t kForeign = 0x5A;
// Six items of eight 16-bit words and two closing bytes: 6 * 16 + 2 = 98.
constexpr size_t kWindowCalibrationSize = 98;
constexpr uint16_t kAccessLevelItem = 8;
constexpr uint16_t kSuperPasswordItem = 11;
constexpr uint16_t kSuperPasswordWrite = 106;
constexpr size_t kCodeLength = 8;
// SetLevelPassword counts from 1 and reaches this entry as slot 2; diagnosis reads and writes of
// element 1 reach it too.
constexpr int kLevel3Slot = 1;  // index of the level-3 password

// High byte first: 0x00 0x6A gives 106. Data too short for the word gives 0, so handlers need no
// length check of their own.
uint16_t Word(const Bytes& d, size_t at) {
    return at + 1 < d.size() ? static_cast<uint16_t>((d[at] << 8) | d[at + 1]) : 0;
}

void Put(Bytes& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
}

// Strips only the closing 0xFE filling, so a field of nothing but filling gives an empty text. The
// cast matters where char is signed: 0xFE would otherwise compare as -2 and never match.
std::string Password(const Bytes& extra) {
    std::string text(extra.begin(), extra.end());
    while (!text.empty() && static_cast<uint8_t>(text.back()) == 0xFE) text.pop_back();
    return text;
}

}  // namespace

DiagScanner::DiagScanner(ScannerEmulator& emu)
    : emu_(emu), windowCalibration_(kWindowCalibrationSize, 0x11), handlers_(emu) {
    // The lambdas hold this, so the object must stay at its address while they are installed.
    handlers_.Set(kLevel, [this](const Request& r, Responder& o) { OnLevel(r, o); });
    handlers_.Set(kRead, [this](const Request& r, Responder& o) { OnRead(r, o); });
    handlers_.Set(kWrite, [this](const Request& r, Responder& o) { OnWrite(r, o); });
    handlers_.Set(kReadList, [this](const Request& r, Responder& o) { OnErrorList(r, o); });
    handlers_.Set(kReadListTimestamped,
                  [this](const Request& r, Responder& o) { OnErrorList(r, o); });
    handlers_.Set(kClearList, [this](const Request& r, Responder& o) { OnClearErrorList(r, o); });
    handlers_.Set(kEnterConfig, [this](const Request& r, Responder& o) { OnEnterConfig(r, o); });
    handlers_.Set(kLeaveConfig, [this](const Request& r, Responder& o) { OnLeaveConfig(r, o); });
    handlers_.Set(kStandardConfig, [this](const Request& r, Responder&) {
        NoteProtected(r);
        ++standardConfigs_;
    });
    handlers_.Set(kTableStart, [this](const Request& r, Responder&) {
        NoteProtected(r);
        ++lookUpTableStarts_;
    });
    handlers_.Set(kTableStop, [this](const Request& r, Responder& o) {
        NoteProtected(r);
        // With the default result of 1 the answer is 00 07 00 01.
        Bytes data = {0x00, 0x07};
        Put(data, lookUpTableResult_.load());
        Answer(o, kTableStop, data);
    });
    handlers_.Set(kOutputParameter, [this](const Request& r, Responder&) {
        std::lock_guard<std::mutex> lk(mutex_);
        outputParameters_.push_back(r.frame.data);
    });
    handlers_.Set(kBaudrate, [this](const Request& r, Responder&) {
        std::lock_guard<std::mutex> lk(mutex_);
        baudrates_.push_back(r.frame.data);
    });
}

void DiagScanner::SetItem(uint16_t item, const Bytes& datum) {
    std::lock_guard<std::mutex> lk(mutex_);
    // Stored for element 0 only; a read of another element does not find it. Item 9, and item 11
    // once there is a maker key, are answered from elsewhere and hide what is set here.
    items_[{item, 0}] = datum;
}

void DiagScanner::SetItemText(uint16_t item, const std::string& text) {
    SetItem(item, Bytes(text.begin(), text.end()));
}

void DiagScanner::SetLevelPassword(uint16_t slot, const std::string& password) {
    std::lock_guard<std::mutex> lk(mutex_);
    if (slot == 1 || slot == 2) passwords_[slot - 1] = password;
}

void DiagScanner::SetWindowCalibration(const Bytes& answer) {
    std::lock_guard<std::mutex> lk(mutex_);
    windowCalibration_ = answer;
}

void DiagScanner::PutCalibrationValue(Bytes& answer, int item, int led, uint16_t value) {
    // Item 2, LED 3 lies at 16 * 2 + 2 * 3 = 38 and fills bytes 38 and 39. A shorter answer grows
    // with zero bytes, a longer one keeps its rest.
    const size_t at = static_cast<size_t>(16 * item + 2 * led);
    if (answer.size() < at + 2) answer.resize(at + 2, 0);
    answer[at] = static_cast<uint8_t>(value);
    answer[at + 1] = static_cast<uint8_t>(value >> 8);
}

void DiagScanner::SetMakerKey(const Bytes& key) {
    std::lock_guard<std::mutex> lk(mutex_);
    // A key of any other length counts as no key, which switches the super password procedure off.
    makerKey_ = key.size() == kMakerKeyBytes ? key : Bytes();
    // Drawn while the lock is held, so that key and code change together; without a key this
    // empties the code.
    NewSuperPasswordCode();
}

std::string DiagScanner::SuperPasswordCode() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return superCode_;
}

// The scanner's own derivation: BLAKE2b keyed with the maker's key over the derivation's name
// with its closing zero byte, then the code; 16 bytes, two for each of the 8 characters, reduced
// to the digits and the capital letters.
std::string DiagScanner::DeriveSuperPassword(const Bytes& key, const std::string& code) {
    // sodium_init() gives 1 when it has already run, so only a negative result is a failure. The
    // empty text returned here is what TakeSuperPassword recognises as no valid derivation.
    if (key.size() != kMakerKeyBytes || code.size() != kCodeLength || sodium_init() < 0) return {};
    // An array and not a pointer, so that sizeof counts the 20 characters and the closing zero
    // byte.
    static const char kName[] = "vq4-super-password-1";
    uint8_t digest[2 * kCodeLength];
    crypto_generichash_state state;
    // BLAKE2b mixes the output length into the hash, so another digest size would give a wholly
    // different result and not a shorter one. The length must be the same in init and final.
    crypto_generichash_init(&state, key.data(), key.size(), sizeof digest);
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(kName), sizeof kName);
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(code.data()), code.size());
    crypto_generichash_final(&state, digest, sizeof digest);
    std::string spw;
    for (size_t i = 0; i < kCodeLength; ++i) {
        // Two bytes, high one first, make one character: 0x01 0x02 is 258, 258 % 36 = 6, giving
        // '6'; 0x00 0x0B is 11, giving 'B'.
        const unsigned r = ((unsigned(digest[2 * i]) << 8) | digest[2 * i + 1]) % 36;
        spw.push_back(r < 10 ? static_cast<char>('0' + r) : static_cast<char>('A' + r - 10));
    }
    return spw;
}

// The caller holds the lock. The old code goes first, so when no new one can be drawn the code
// stays empty and no super password matches.
void DiagScanner::NewSuperPasswordCode() {
    superCode_.clear();
    if (makerKey_.empty() || sodium_init() < 0) return;
    for (size_t i = 0; i < kCodeLength; ++i) {
        const uint32_t r = randombytes_uniform(36);
        superCode_.push_back(r < 10 ? static_cast<char>('0' + r) : static_cast<char>('A' + r - 10));
    }
}

bool DiagScanner::TakeSuperPassword(const Bytes& payload) {
    // Eight characters of super password, then eight bytes of new password filled up with zero
    // bytes. Each refusal returns before anything is changed.
    if (payload.size() != 2 * kCodeLength) return false;
    const std::string expected = DeriveSuperPassword(makerKey_, superCode_);
    // The length check comes first because sodium_memcmp reads eight bytes whatever the text
    // holds.
    if (expected.size() != kCodeLength ||
        sodium_memcmp(expected.data(), payload.data(), kCodeLength) != 0)
        return false;
    std::string fresh(payload.begin() + kCodeLength, payload.end());
    while (!fresh.empty() && fresh.back() == '\0') fresh.pop_back();
    passwords_[kLevel3Slot] = fresh;
    // A code serves once.
    NewSuperPasswordCode();
    return true;
}

void DiagScanner::SetErrorList(const std::vector<ErrorRecord>& records, uint16_t total) {
    std::lock_guard<std::mutex> lk(mutex_);
    errors_ = records;
    // The total is kept apart from the number of records, so a list can report more errors than it
    // carries.
    errorTotal_ = total;
}

void DiagScanner::SetNoAnswer(uint8_t id, bool on) {
    std::lock_guard<std::mutex> lk(mutex_);
    noAnswer_[id] = on;
}

uint16_t DiagScanner::Level() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return level_;
}

std::string DiagScanner::LevelPassword() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return levelPassword_;
}

std::vector<DiagScanner::Write> DiagScanner::Writes() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return writes_;
}

std::vector<std::pair<uint16_t, uint16_t>> DiagScanner::Reads() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return reads_;
}

std::vector<Bytes> DiagScanner::OutputParameters() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return outputParameters_;
}

std::vector<Bytes> DiagScanner::Baudrates() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return baudrates_;
}

std::vector<std::pair<uint8_t, std::string>> DiagScanner::ProtectedPasswords() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return protected_;
}

bool DiagScanner::Silent(uint8_t id) const {
    std::lock_guard<std::mutex> lk(mutex_);
    auto it = noAnswer_.find(id);
    return it != noAnswer_.end() && it->second;
}

// Handlers call this first, so a request is recorded even when its answer is suppressed.
void DiagScanner::NoteProtected(const Request& r) {
    std::lock_guard<std::mutex> lk(mutex_);
    protected_.emplace_back(r.frame.id, Password(r.frame.extra));
}

void DiagScanner::Answer(Responder& out, uint8_t id, const Bytes& data) {
    // Checked before the foreign frames, so a silenced id sends nothing at all.
    if (Silent(id)) return;
    for (int i = 0; i < foreign_.load(); ++i) out.Reply(kForeign, {0x01, 0x02});
    out.Reply(id, data);
}

void DiagScanner::OnLevel(const Request& r, Responder&) {
    std::lock_guard<std::mutex> lk(mutex_);
    // The level is taken as sent, without comparing the password; a message shorter than two bytes
    // gives level 0.
    level_ = Word(r.frame.data, 0);
    levelPassword_ = Password(r.frame.extra);
    ++levelMessages_;
}

void DiagScanner::OnRead(const Request& r, Responder& out) {
    NoteProtected(r);
    const uint16_t item = Word(r.frame.data, 0);
    const uint16_t element = Word(r.frame.data, 2);
    Bytes datum;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        reads_.emplace_back(item, element);
        if (item == 9) {
            if (element < 2) {
                const std::string& pw = passwords_[element];
                datum.assign(pw.begin(), pw.end());
                // Fills short passwords with zero bytes and cuts longer ones to eight.
                if (padPasswords_) datum.resize(8, 0);
            }
        } else if (item == kSuperPasswordItem && !makerKey_.empty()) {
            datum.assign(superCode_.begin(), superCode_.end());
        } else if (auto it = items_.find({item, element}); it != items_.end()) {
            // The table comes before the level below, so a datum set for item 8 replaces the live
            // level.
            datum = it->second;
        } else if (item == kAccessLevelItem) {
            Put(datum, level_);  // the level of the last level message
        }
    }
    // Asks for the request's id, since reads and writes share one answer id and could not be
    // silenced apart by that.
    if (Silent(kRead)) return;
    // The answer opens with the request's item and element; a shorter request is echoed as far as
    // it goes.
    Bytes data(r.frame.data.begin(),
               r.frame.data.begin() + std::min<size_t>(4, r.frame.data.size()));
    data.insert(data.end(), datum.begin(), datum.end());
    for (int i = 0; i < foreign_.load(); ++i) out.Reply(kForeign, {0x01, 0x02});
    out.Reply(kAnswerId, data);
}

void DiagScanner::OnWrite(const Request& r, Responder& out) {
    NoteProtected(r);
    const Bytes& d = r.frame.data;
    Write w;
    w.code = Word(d, 0);
    w.element = Word(d, 2);
    if (d.size() > 4) w.payload.assign(d.begin() + 4, d.end());
    // Unlike the passwords in ProtectedPasswords(), this one keeps its filling.
    w.password = Bytes(r.frame.extra.begin(), r.frame.extra.end());
    Bytes result;
    bool refused = false;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        // Recorded before the code is looked at, so unknown and refused writes show up too.
        writes_.push_back(w);
        const Bytes& p = w.payload;
        // Several writes change what later reads return: after write 102, reading item 3, element
        // 0 gives its payload.
        switch (w.code) {
            case 101:
                result = windowCalibration_;
                break;
            case 102:
                items_[{3, 0}] = p;
                break;
            case 103:
                items_[{4, 0}] = p;
                break;
            case 104:
                items_[{6, 0}] = {0, 0, 0, 0};
                break;
            case 105:
                if (w.element < 2) {
                    std::string pw(p.begin(), p.end());
                    while (!pw.empty() && pw.back() == '\0') pw.pop_back();
                    passwords_[w.element] = pw;
                }
                break;
            case kSuperPasswordWrite:
                if (makerKey_.empty()) break;
                refused = !TakeSuperPassword(p);
                ++(refused ? superRefused_ : superTaken_);
                break;
            case 107:
                // Keeps the last four bytes: 01 02 03 04 05 06 leaves 03 04 05 06, and a shorter
                // payload is kept whole.
                items_[{30, 0}] = Bytes(p.end() - std::min<size_t>(4, p.size()), p.end());
                break;
            case 108:
                items_[{31, 0}] = Bytes(p.end() - std::min<size_t>(2, p.size()), p.end());
                break;
            case 109:
                items_[{36, 0}] = Bytes(p.end() - std::min<size_t>(4, p.size()), p.end());
                break;
            default:
                break;
        }
    }
    if (Silent(kWrite)) return;
    Bytes data(d.begin(), d.begin() + std::min<size_t>(4, d.size()));
    // A refused write is answered with an echo that names no write: the PC takes it as failed.
    if (refused) data.assign(4, 0);
    data.insert(data.end(), result.begin(), result.end());
    for (int i = 0; i < foreign_.load(); ++i) out.Reply(kForeign, {0x01, 0x02});
    out.Reply(kAnswerId, data);
}

void DiagScanner::OnErrorList(const Request& r, Responder& out) {
    NoteProtected(r);
    bool timestamped = r.frame.id == kReadListTimestamped;
    // Turns record layout and answer id together, so the answer stays consistent in itself.
    if (swapErrorList_) timestamped = !timestamped;
    Bytes data;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        // The total, then 6 bytes a record or 10 with time: two timestamped records make 2 + 2 *
        // 10 = 22 bytes.
        Put(data, errorTotal_);
        for (const auto& e : errors_) {
            Put(data, e.number);
            Put(data, e.parameter);
            Put(data, e.function);
            if (timestamped) {
                // High word first: 0x00012345 goes out as 00 01 23 45.
                Put(data, static_cast<uint16_t>(e.time >> 16));
                Put(data, static_cast<uint16_t>(e.time));
            }
        }
    }
    if (Silent(r.frame.id)) return;
    for (int i = 0; i < foreign_.load(); ++i) out.Reply(kForeign, {0x01, 0x02});
    out.Reply(timestamped ? kListTimestamped : kList, data);
}

void DiagScanner::OnClearErrorList(const Request& r, Responder&) {
    NoteProtected(r);
    std::lock_guard<std::mutex> lk(mutex_);
    errors_.clear();
    // Cleared with the records, so the next list is just two zero bytes.
    errorTotal_ = 0;
    ++clears_;
}

void DiagScanner::OnEnterConfig(const Request& r, Responder& out) {
    NoteProtected(r);
    if (!confirmConfigMode_ || Silent(kEnterConfig)) return;
    // Set before the reply, so whoever has received the confirmation already finds InConfigMode()
    // true.
    configMode_ = true;
    for (int i = 0; i < foreign_.load(); ++i) out.Reply(kForeign, {0x01, 0x02});
    out.Reply(kEnterConfig, {});
}

void DiagScanner::OnLeaveConfig(const Request& r, Responder& out) {
    NoteProtected(r);
    configMode_ = false;
    // Counted even when the silence is 0 and the emulator is not restarted.
    ++restarts_;
    const int away = restartSilenceMs_.load();
    if (away > 0) out.Emulator().Restart(away);
}

}  // namespace vq4emu
