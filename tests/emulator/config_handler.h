#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "emulator/scanner_emulator.h"

// The scanner's side of the configuration transfer, registered on a ScannerEmulator: entering
// and leaving configuration mode (leaving restarts the scanner), range reads, range writes with
// the end CRC, the echo of a protected write, storing or discarding it, and the standard
// configuration. Every write it takes leaves its image consistent: it renews its own CRC. Faults
// can be asked for one exchange at a time. Test equipment, never part of the product.
namespace vq4emu {

class ConfigHandler {
  public:
    static constexpr size_t kImageSize = 16384;
    static constexpr uint32_t kFieldAreaStart = 1024;
    static constexpr uint32_t kFieldBlockSize = 1096;
    static constexpr uint32_t kFieldAreaEnd = kFieldAreaStart + 14 * kFieldBlockSize;
    static constexpr uint32_t kCrcAddress = 16382;

    // One data message the PC wrote.
    struct Block {
        uint8_t id = 0;
        uint16_t address = 0;
        uint8_t field = 0;
        Bytes data;
    };

    // Registers the handlers of ids 0x11, 0x12, 0x30 to 0x35 and 0x38; the destructor removes
    // them again.
    explicit ConfigHandler(ScannerEmulator& emu);
    ConfigHandler(const ConfigHandler&) = delete;
    ConfigHandler& operator=(const ConfigHandler&) = delete;

    // A consistent image: every field block holds its own number and the CRC at 16382 fits.
    static Bytes ConsistentImage(uint8_t seed);
    static void MakeConsistent(Bytes& image);
    static uint16_t Crc(const uint8_t* data, size_t size);

    void SetImage(const Bytes& image);
    Bytes Image() const;
    void SetStandardImage(const Bytes& image);
    // Largest number of image bytes in one data message the scanner sends (700 by default).
    void SetBlockSize(size_t bytes);
    // Whether the scanner asks the PC to acknowledge its data messages.
    void SetDataAcks(bool on);
    // After 0x12 the scanner restarts and is away this long (kRestartMs unless set; 0: it does
    // not restart).
    void SetRestartSilenceMs(int ms);
    // What a read does to a write whose echo waits for the PC's answer. Kept (the default): the
    // write waits on until the PC stores (0x34) or refuses (0x35) it, so the acceptance that ends
    // the read stores it. Dropped: the read ends the echo's window and its acceptance accepts
    // the read alone.
    enum class HeldWriteAtRead { Kept, Dropped };
    void SetHeldWriteAtRead(HeldWriteAtRead what);

    // --- faults, each for the next exchange that meets it ---
    void DropNextAnswer(uint8_t requestId);  // 0x11, 0x30, 0x33 or 0x34 stays unanswered
    void RefuseNextWrite();                  // the end of a write is answered with 0x35
    void CorruptNextCrc();                   // the next 0x33 the scanner sends is wrong
    void ShortenNextData();                  // the next 0x31 it sends has two data bytes
    void FailNextStore();                    // an accepted echo is answered with 0x37
    // Foreign messages (id 0x21) the scanner sends before its next answer, or right after the
    // first data message of its next image (read or echo).
    void SendForeignBeforeNextAnswer(int count);
    void SendForeignInsideNextImage(int count);
    // The next data message the scanner sends names the wrong field block.
    void WrongFieldInNextData();

    // --- what happened ---
    bool InConfigMode() const;
    int EnterCount() const;
    int LeaveCount() const;
    int StoreCount() const;    // writes that reached the image
    int DiscardCount() const;  // written data the scanner threw away
    std::vector<Block> WrittenBlocks() const;
    void ClearWrittenBlocks();

  private:
    void OnEnter(Responder& out);
    void OnLeave();
    void OnRead(const Frame& request, Responder& out);
    void OnData(const Frame& request);
    void OnEndOfWrite(const Frame& request, Responder& out);
    void OnAccept(Responder& out);
    void OnRefuse();
    void OnStandard();
    // Sends [first, first + count) of image as data messages and then the end message.
    void SendImage(const Bytes& image, uint32_t first, uint32_t count, Responder& out);
    bool TakeDrop(uint8_t id);
    void SendForeign(Responder& out);
    void SendForeignMessages(Responder& out, int count);
    void SendData(Responder& out, uint8_t id, const Bytes& data);

    ScannerEmulator& emu_;
    mutable std::mutex mutex_;
    Bytes image_;
    Bytes standard_;
    Bytes pending_;  // the image as the current write leaves it
    bool writing_ = false;
    bool protectedWrite_ = false;
    bool echoSent_ = false;
    bool configMode_ = false;
    size_t blockSize_ = 700;
    bool dataAcks_ = false;
    int restartMs_ = kRestartMs;
    HeldWriteAtRead heldAtRead_ = HeldWriteAtRead::Kept;
    std::multiset<uint8_t> drops_;
    bool refuseWrite_ = false;
    bool corruptCrc_ = false;
    bool shortData_ = false;
    bool failStore_ = false;
    int foreign_ = 0;
    int foreignInside_ = 0;
    bool wrongField_ = false;
    int enters_ = 0;
    int leaves_ = 0;
    int stores_ = 0;
    int discards_ = 0;
    std::vector<Block> written_;
    HandlerSet handlers_;  // last: goes first
};

}  // namespace vq4emu
