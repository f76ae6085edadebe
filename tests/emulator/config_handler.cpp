/*
 * Plays the scanner's side of the configuration transfer: each incoming message changes the held
 * state and, where one is due, brings an answer. OnData gathers a write in pending_; OnEndOfWrite
 * checks its CRC, then refuses it, stores it or, for a protected write, echoes it and holds it
 * until OnAccept stores it or OnRefuse discards it. The shared state sits behind mutex_, which is
 * not recursive, so handlers copy what they need and release it before they call helpers such as
 * TakeDrop, SendForeign or SendImage, which lock it themselves. Requested faults are spent by the
 * exchange that meets them.
 */
#include "emulator/config_handler.h"

#include <algorithm>

#include "foundation/vq4_message_ids.h"

namespace vq4emu {

namespace {

constexpr uint8_t kEnter = Vq4MessageId::kEnterConfig;
constexpr uint8_t kLeave = Vq4MessageId::kLeaveConfig;
constexpr uint8_t kRead = Vq4MessageId::kReadImage;
constexpr uint8_t kData = Vq4MessageId::kImageData;
constexpr uint8_t kProtectedData = Vq4MessageId::kProtectedData;
constexpr uint8_t kEnd = Vq4MessageId::kEndOfData;
constexpr uint8_t kAccept = Vq4MessageId::kAccept;
constexpr uint8_t kRefuse = Vq4MessageId::kRefuse;
constexpr uint8_t kStored = Vq4MessageId::kStored;
constexpr uint8_t kStoreFailed = Vq4MessageId::kStoreFailed;
constexpr uint8_t kStandard = Vq4MessageId::kStandardConfig;
// A measurement frame, which the PC must pass by during a transfer.
constexpr uint8_t kForeign = Vq4MessageId::kMeasurementWord;

constexpr int kDataAckWaitMs = 2000;

void PutWord(Bytes& data, uint32_t value) {
    data.push_back(static_cast<uint8_t>(value >> 8));
    data.push_back(static_cast<uint8_t>(value));
}

// High byte first, so 0x40 0x00 gives 16384. There is no bounds check: the caller must know that
// data holds at + 2 bytes.
uint16_t Word(const Bytes& data, size_t at) {
    return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

// Field block of an address, and where the run that may share its field byte ends.
uint8_t FieldOf(uint32_t address) {
    if (address < ConfigHandler::kFieldAreaStart || address >= ConfigHandler::kFieldAreaEnd)
        return 0;
    // Address 1024 gives 0, 2120 gives 1 and 16367, the last of the area, gives 13. Outside the
    // area the field byte is 0 as well, the same as for the first block.
    return static_cast<uint8_t>((address - ConfigHandler::kFieldAreaStart) /
                                ConfigHandler::kFieldBlockSize);
}

// The scanner's own CRC over the image before it.
void RenewCrc(Bytes& image) {
    // Only the bytes before kCrcAddress are counted, so the old CRC has no influence on the new
    // one. The image must already have its full size.
    const uint16_t crc = ConfigHandler::Crc(image.data(), ConfigHandler::kCrcAddress);
    image[ConfigHandler::kCrcAddress] = static_cast<uint8_t>(crc >> 8);
    image[ConfigHandler::kCrcAddress + 1] = static_cast<uint8_t>(crc);
}

// For an address inside the image the result is always greater than the address, which keeps
// SendImage moving forward. Address 2000 lies in block 0 and gives 1024 + 1096 = 2120; from 16368
// on the run goes to the image's end.
uint32_t RunEnd(uint32_t address) {
    if (address < ConfigHandler::kFieldAreaStart) return ConfigHandler::kFieldAreaStart;
    if (address >= ConfigHandler::kFieldAreaEnd) return ConfigHandler::kImageSize;
    return ConfigHandler::kFieldAreaStart +
           (FieldOf(address) + 1u) * ConfigHandler::kFieldBlockSize;
}

}  // namespace

ConfigHandler::ConfigHandler(ScannerEmulator& emu)
    : emu_(emu), image_(ConsistentImage(0)), standard_(ConsistentImage(0x5A)), handlers_(emu) {
    handlers_.Set(kEnter, [this](const Request&, Responder& out) { OnEnter(out); });
    handlers_.Set(kLeave, [this](const Request&, Responder&) { OnLeave(); });
    handlers_.Set(kRead, [this](const Request& r, Responder& out) { OnRead(r.frame, out); });
    handlers_.Set(kData, [this](const Request& r, Responder&) { OnData(r.frame); });
    // Both data ids share OnData, which tells a protected write by the id in the frame.
    handlers_.Set(kProtectedData, [this](const Request& r, Responder&) { OnData(r.frame); });
    handlers_.Set(kEnd, [this](const Request& r, Responder& out) { OnEndOfWrite(r.frame, out); });
    handlers_.Set(kAccept, [this](const Request&, Responder& out) { OnAccept(out); });
    handlers_.Set(kRefuse, [this](const Request&, Responder&) { OnRefuse(); });
    handlers_.Set(kStandard, [this](const Request&, Responder&) { OnStandard(); });
}

// --- images ---

uint16_t ConfigHandler::Crc(const uint8_t* data, size_t size) {
    // CRC-16, polynomial 0x1021, MSB first, start 0: written out here so that the emulator
    // does not check the library with the library's own code.
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        // The top bit is tested before the shift pushes it out; the cast cuts the result, which is
        // an int, back to 16 bits.
        for (int b = 0; b < 8; ++b) {
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
}

void ConfigHandler::MakeConsistent(Bytes& image) {
    image.resize(kImageSize);
    // Puts each block's number at its offset 1066: block 0 at 2090, block 13 at 16338. This has to
    // come before the CRC, which covers these bytes.
    for (uint32_t n = 0; n < 14; ++n) {
        image[kFieldAreaStart + kFieldBlockSize * n + 1066] = static_cast<uint8_t>(n);
    }
    const uint16_t crc = Crc(image.data(), kCrcAddress);
    image[kCrcAddress] = static_cast<uint8_t>(crc >> 8);
    image[kCrcAddress + 1] = static_cast<uint8_t>(crc);
}

Bytes ConfigHandler::ConsistentImage(uint8_t seed) {
    Bytes image(kImageSize);
    // The cast wraps the value at 256: with seed 7, byte 20 is 267 and becomes 11. Different seeds
    // give images a test can tell apart.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + seed);
    // Configuration version 0, the one the program supports, and the reserved words at 534
    // and 536, which the program always sends as 0.
    for (size_t a : {0x202, 0x203, 534, 535, 536, 537}) image[a] = 0;
    MakeConsistent(image);
    return image;
}

void ConfigHandler::SetImage(const Bytes& image) {
    std::lock_guard<std::mutex> lk(mutex_);
    image_ = image;
    // A shorter image is filled up with zeros, a longer one cut. The CRC is left as given, so an
    // inconsistent image can be set too.
    image_.resize(kImageSize);
}

Bytes ConfigHandler::Image() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return image_;
}

void ConfigHandler::SetStandardImage(const Bytes& image) {
    std::lock_guard<std::mutex> lk(mutex_);
    standard_ = image;
    standard_.resize(kImageSize);
}

void ConfigHandler::SetBlockSize(size_t bytes) {
    std::lock_guard<std::mutex> lk(mutex_);
    // At least 1, because with 0 SendImage would never get past its first address.
    blockSize_ = std::max<size_t>(1, bytes);
}

void ConfigHandler::SetDataAcks(bool on) {
    std::lock_guard<std::mutex> lk(mutex_);
    dataAcks_ = on;
}

void ConfigHandler::SetRestartSilenceMs(int ms) {
    std::lock_guard<std::mutex> lk(mutex_);
    restartMs_ = ms;
}

void ConfigHandler::SetHeldWriteAtRead(HeldWriteAtRead what) {
    std::lock_guard<std::mutex> lk(mutex_);
    heldAtRead_ = what;
}

// --- faults ---

void ConfigHandler::DropNextAnswer(uint8_t requestId) {
    std::lock_guard<std::mutex> lk(mutex_);
    // The set keeps duplicates: two calls for the same id leave two answers out.
    drops_.insert(requestId);
}

void ConfigHandler::RefuseNextWrite() {
    std::lock_guard<std::mutex> lk(mutex_);
    refuseWrite_ = true;
}

void ConfigHandler::CorruptNextCrc() {
    std::lock_guard<std::mutex> lk(mutex_);
    corruptCrc_ = true;
}

void ConfigHandler::ShortenNextData() {
    std::lock_guard<std::mutex> lk(mutex_);
    shortData_ = true;
}

void ConfigHandler::FailNextStore() {
    std::lock_guard<std::mutex> lk(mutex_);
    failStore_ = true;
}

void ConfigHandler::SendForeignBeforeNextAnswer(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    foreign_ = count;
}

void ConfigHandler::SendForeignInsideNextImage(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    foreignInside_ = count;
}

void ConfigHandler::WrongFieldInNextData() {
    std::lock_guard<std::mutex> lk(mutex_);
    wrongField_ = true;
}

bool ConfigHandler::TakeDrop(uint8_t id) {
    std::lock_guard<std::mutex> lk(mutex_);
    auto it = drops_.find(id);
    if (it == drops_.end()) return false;
    // Erasing by iterator takes out one entry; erasing by value would use up every drop asked for
    // this id.
    drops_.erase(it);
    return true;
}

void ConfigHandler::SendForeign(Responder& out) {
    int count;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        count = foreign_;
        foreign_ = 0;
    }
    SendForeignMessages(out, count);
}

void ConfigHandler::SendForeignMessages(Responder& out, int count) {
    // A short measurement frame: the kind of message that arrives between answers.
    for (int i = 0; i < count; ++i) out.Reply(kForeign, Bytes{1, 0, 1, 0, 1, 0x0B, 0xB8});
}

// --- observations ---

bool ConfigHandler::InConfigMode() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return configMode_;
}
int ConfigHandler::EnterCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return enters_;
}
int ConfigHandler::LeaveCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return leaves_;
}
int ConfigHandler::StoreCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return stores_;
}
int ConfigHandler::DiscardCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return discards_;
}
std::vector<ConfigHandler::Block> ConfigHandler::WrittenBlocks() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return written_;
}
void ConfigHandler::ClearWrittenBlocks() {
    std::lock_guard<std::mutex> lk(mutex_);
    written_.clear();
}

// --- the exchanges ---

void ConfigHandler::OnEnter(Responder& out) {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        configMode_ = true;
        ++enters_;
    }
    // Only the answer is dropped: configuration mode is already on and counted. Foreign messages
    // asked for stay waiting for the next answer that does go out.
    if (TakeDrop(kEnter)) return;
    SendForeign(out);
    out.Reply(kEnter);
}

void ConfigHandler::OnLeave() {
    int away;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        configMode_ = false;
        ++leaves_;
        // Written data that was never stored is lost with the end of configuration mode.
        if (writing_ || echoSent_) ++discards_;
        writing_ = false;
        echoSent_ = false;
        away = restartMs_;
    }
    if (away > 0) emu_.Restart(away);
}

void ConfigHandler::SendData(Responder& out, uint8_t id, const Bytes& data) {
    bool acks;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        acks = dataAcks_;
    }
    out.Reply(id, data, {}, acks);
    // The result of the wait is not looked at: without an acknowledgement the transfer goes on
    // after 2000 ms.
    if (acks) out.WaitForPcAck(kDataAckWaitMs);
}

void ConfigHandler::SendImage(const Bytes& image, uint32_t first, uint32_t count, Responder& out) {
    size_t blockSize;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        blockSize = blockSize_;
    }
    // A range that reaches past the image is cut at its end: 1000 bytes from 16000 stop at 16384.
    // A range that starts beyond it, or is empty, sends the end message alone.
    const uint32_t end = std::min<uint32_t>(first + count, kImageSize);
    for (uint32_t address = first; address < end;) {
        // A message ends at the nearest of three limits: the range, the run that shares a field
        // byte, and the block size. With 700 bytes a full read sends 700 from 0, 324 from 700, 700
        // from 1024 and 396 from 1724, up to the block border at 2120.
        const uint32_t n =
            std::min<uint32_t>({end, RunEnd(address), address + static_cast<uint32_t>(blockSize)}) -
            address;
        Bytes data;
        PutWord(data, address);
        data.push_back(FieldOf(address));
        bool shorten;
        bool wrongField;
        {
            std::lock_guard<std::mutex> lk(mutex_);
            // Both faults are taken for each message, so one request spoils one message. If both
            // are set, the shortening also removes the wrong field byte, and both are spent.
            shorten = shortData_;
            shortData_ = false;
            wrongField = wrongField_;
            wrongField_ = false;
        }
        if (wrongField) data.back() = static_cast<uint8_t>(data.back() + 1);
        if (shorten) {
            data.pop_back();  // address only: no field byte, no image bytes
        } else {
            data.insert(data.end(), image.begin() + address, image.begin() + address + n);
        }
        SendData(out, kData, data);
        if (address == first) {
            int inside;
            {
                std::lock_guard<std::mutex> lk(mutex_);
                inside = foreignInside_;
                foreignInside_ = 0;
            }
            SendForeignMessages(out, inside);
        }
        // Moves on by n after a shortened message too, so its bytes are not sent again.
        address += n;
    }
    // Covers the whole image, even when only a range was sent. For a consistent image it is 0,
    // because a CRC that starts at 0 comes out as 0 over data followed by its own CRC.
    uint16_t crc = Crc(image.data(), kImageSize);
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (corruptCrc_) crc = static_cast<uint16_t>(crc ^ 0x0101);
        corruptCrc_ = false;
    }
    Bytes end_;
    PutWord(end_, crc);
    SendData(out, kEnd, end_);
}

void ConfigHandler::OnRead(const Frame& request, Responder& out) {
    if (request.data.size() < 4) return;
    if (TakeDrop(kRead)) return;
    const uint16_t first = Word(request.data, 0);
    const uint16_t count = Word(request.data, 2);
    {
        // A scanner that drops its held write here lets the read's acceptance accept the read
        // alone; one that keeps it stores it with that acceptance.
        std::lock_guard<std::mutex> lk(mutex_);
        // Clearing echoSent_ makes OnAccept pass over the acceptance that ends this read, so the
        // held write cannot reach the image.
        if (echoSent_ && heldAtRead_ == HeldWriteAtRead::Dropped) {
            echoSent_ = false;
            ++discards_;
        }
    }
    SendForeign(out);
    // Image() returns a copy made under the lock, so the sending, which may wait for
    // acknowledgements, runs without it.
    SendImage(Image(), first, count, out);
}

void ConfigHandler::OnData(const Frame& request) {
    if (request.data.size() < 3) return;
    std::lock_guard<std::mutex> lk(mutex_);
    // The first data message starts from a copy of the stored image, so bytes the PC does not
    // write keep their values and the end CRC can be checked over the whole image.
    if (!writing_) {
        pending_ = image_;
        writing_ = true;
        protectedWrite_ = false;
        echoSent_ = false;
    }
    Block block;
    block.id = request.id;
    block.address = Word(request.data, 0);
    block.field = request.data[2];
    block.data.assign(request.data.begin() + 3, request.data.end());
    // One protected message is enough to make the whole write protected, whatever ids the others
    // have.
    if (request.id == kProtectedData) protectedWrite_ = true;
    // Bytes past the image's end are left out: of 10 bytes for address 16380 only 4 are copied.
    // The record in written_ still holds all 10.
    const size_t n = std::min<size_t>(block.data.size(),
                                      kImageSize - std::min<size_t>(block.address, kImageSize));
    std::copy_n(block.data.begin(), n, pending_.begin() + block.address);
    written_.push_back(std::move(block));
}

void ConfigHandler::OnEndOfWrite(const Frame& request, Responder& out) {
    Bytes echo;
    bool protectedWrite;
    bool refuse;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (!writing_) pending_ = image_;
        protectedWrite = protectedWrite_;
        refuse = refuseWrite_;
        refuseWrite_ = false;
        const uint16_t crc = request.data.size() >= 2 ? Word(request.data, 0) : 0;
        // Checked before RenewCrc, since the PC computed its CRC with the old bytes at 16382 still
        // in place.
        if (crc != Crc(pending_.data(), kImageSize)) refuse = true;
        writing_ = false;
        if (refuse) {
            ++discards_;
        } else {
            // The scanner renews its own CRC over what it takes, before it reports the image back
            // or stores it.
            RenewCrc(pending_);
            if (protectedWrite) {
                // The echo is a copy, so it can be sent without the lock while pending_ stays held
                // for OnAccept.
                echo = pending_;
                echoSent_ = true;
            } else {
                image_ = pending_;
                ++stores_;
            }
        }
    }
    // By now the write is stored, held or discarded; a dropped answer only keeps the PC from
    // learning which.
    if (TakeDrop(kEnd)) return;
    SendForeign(out);
    if (refuse) {
        out.Reply(kRefuse);
    } else if (protectedWrite) {
        SendImage(echo, 0, kImageSize, out);
    } else {
        out.Reply(kAccept);
    }
}

void ConfigHandler::OnAccept(Responder& out) {
    bool fail;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (!echoSent_) return;  // the PC's acceptance of a read needs no answer
        echoSent_ = false;
        // Taken only when an echo was held, so the acceptance of a plain read does not use up the
        // fault.
        fail = failStore_;
        failStore_ = false;
        if (fail) {
            ++discards_;
        } else {
            image_ = pending_;
            ++stores_;
        }
    }
    if (TakeDrop(kAccept)) return;
    SendForeign(out);
    out.Reply(fail ? kStoreFailed : kStored);
}

void ConfigHandler::OnRefuse() {
    std::lock_guard<std::mutex> lk(mutex_);
    // With no echo held there is nothing to discard, and the count stays as it is.
    if (!echoSent_) return;
    echoSent_ = false;
    ++discards_;
}

void ConfigHandler::OnStandard() {
    std::lock_guard<std::mutex> lk(mutex_);
    // Counts as a store but sends no answer. pending_ and echoSent_ are not touched, so a held
    // write can still be accepted afterwards and then replaces the standard image.
    image_ = standard_;
    ++stores_;
}

}  // namespace vq4emu
