#pragma once

// The configuration image of the VQ4 scanner: 16,384 bytes laid out as unprotected and
// protected configuration, fourteen protective-field blocks and the image CRC, with the echo
// buffer that receives the scanner's report of a protected write, and the transfer of ranges
// to and from the scanner.

#include <cstdint>
#include <memory>
#include <string>

#include "config/vq_cfg_config_data.h"
#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_system_info.h"

class ConArea;
class PtkMessage;

class VqCfgVQ4ConfigData : public VqCfgConfigData {
  public:
    // Map of the image and the checks that decide how a range is transferred.
    class MemoryLayout : public MscBase {
      public:
        static constexpr uint32_t kStart = 0;
        static constexpr uint32_t kSize = 16384;
        static constexpr uint32_t kProtectedStart = 512;
        static constexpr uint32_t kFieldAreaStart = 1024;
        static constexpr uint32_t kFieldBlockSize = 1096;
        static constexpr uint32_t kFieldCount = 14;
        static constexpr uint32_t kFieldAreaEnd = kFieldAreaStart + kFieldCount * kFieldBlockSize;
        static constexpr uint32_t kCrcAddress = 16382;
        static constexpr uint32_t kReservedWord1Address = 534;
        static constexpr uint32_t kReservedWord2Address = 536;
        static constexpr uint32_t kConfigDateAddress = 542;
        static constexpr uint32_t kConfigTimeAddress = 544;
        // Offsets inside a protective-field block.
        static constexpr uint32_t kDistanceCount = 529;
        static constexpr uint32_t kFieldDateOffset = 1058;
        static constexpr uint32_t kFieldTimeOffset = 1060;
        static constexpr uint32_t kFieldNumberOffset = 1066;

        uint32_t GetFirstAddress() const { return kStart; }
        uint32_t GetLastAddress() const { return kStart + kSize - 1; }

        bool IsInImage(uint16_t address, uint16_t length) const;
        bool TouchesFieldArea(uint16_t address, uint16_t length) const;
        bool TouchesProtectedArea(uint16_t address, uint16_t length) const;
        int32_t GetFieldNumber(uint16_t address, uint16_t length) const;
        void GetFieldBounds(uint16_t fieldNumber, uint16_t& first, uint16_t& last) const;
        // True for an image of kSize bytes whose CRC and block numbers are consistent.
        bool IsValidImage(const uint8_t* image) const;

        class EX_InvalidSize : public EX_Base {
          public:
            explicit EX_InvalidSize(uint16_t value);
            uint16_t GetValue() const { return value_; }

          private:
            uint16_t value_;
        };
        class EX_InvalidAdress : public EX_Base {
          public:
            explicit EX_InvalidAdress(uint16_t value);
            uint16_t GetValue() const { return value_; }

          private:
            uint16_t value_;
        };
        class EX_InvalidSFNumber : public EX_Base {
          public:
            explicit EX_InvalidSFNumber(uint16_t value);
            uint16_t GetValue() const { return value_; }

          private:
            uint16_t value_;
        };
        class EX_InvalidVQ4ConfigStruct : public EX_Base {
          public:
            EX_InvalidVQ4ConfigStruct();
        };

      private:
        void CheckRange(uint16_t address, uint16_t length) const;
    };

    // Byte access to the echo buffer with the same checks as the image iterator.
    class EchoIterator : public VqCfgConfigData::Iterator {
      public:
        explicit EchoIterator(VqCfgVQ4ConfigData* data) : Iterator(data) {}
        uint8_t Read(uint32_t address) const override;
        void Write(uint32_t address, uint8_t value) override;
        void ReadBytes(uint32_t address, uint32_t count, std::string& out) const override {
            ReadEach(address, count, out);
        }
    };

    // Converts protective-field block n of the image to and from a contour of 529 distances.
    class SFIterator : public MscBase {
      public:
        explicit SFIterator(VqCfgVQ4ConfigData* data) : data_(data) {}
        virtual void WriteField(uint16_t fieldNumber, ConArea& contour);
        virtual void ReadField(uint16_t fieldNumber, ConArea& contour);

      protected:
        void ReadFieldFrom(const uint8_t* image, uint16_t fieldNumber, ConArea& contour) const;
        VqCfgVQ4ConfigData* data_;
    };

    // Reads a field from the echo buffer; writing is not possible there.
    class EchoSFIterator : public SFIterator {
      public:
        explicit EchoSFIterator(VqCfgVQ4ConfigData* data) : SFIterator(data) {}
        void WriteField(uint16_t fieldNumber, ConArea& contour) override;
        void ReadField(uint16_t fieldNumber, ConArea& contour) override;
    };

    class EX_InvalidContour : public EX_Base {
      public:
        explicit EX_InvalidContour(const std::string& text);
    };
    class EX_ReceivedDataIsInvalid : public EX_Base {
      public:
        EX_ReceivedDataIsInvalid();
    };
    class EX_ReceivedSFNumberIsInvalid : public EX_Base {
      public:
        explicit EX_ReceivedSFNumberIsInvalid(uint8_t number);
    };
    class EX_CannotSendCommand : public EX_Base {
      public:
        explicit EX_CannotSendCommand(uint8_t id);
        uint8_t GetId() const { return id_; }

      private:
        uint8_t id_;
    };
    class EX_CannotSwitchVQ4ToConfig : public EX_Base {
      public:
        explicit EX_CannotSwitchVQ4ToConfig(const std::string& text);
    };
    class EX_ConfigError : public EX_Base {
      public:
        explicit EX_ConfigError(const std::string& text);
    };
    class EX_CannotEndVQ4Config : public EX_Base {
      public:
        explicit EX_CannotEndVQ4Config(const std::string& text);
    };
    class EX_NotInConfig : public EX_Base {
      public:
        EX_NotInConfig();
    };
    class EX_InConfig : public EX_Base {
      public:
        EX_InConfig();
    };

    VqCfgVQ4ConfigData();
    ~VqCfgVQ4ConfigData() override;

    // --- overrides of the block's virtual operations ---
    void Free() override;
    void ClearRange(uint32_t first, uint32_t last) override;
    bool WriteToDevice(uint32_t first, uint32_t last, bool finish) override;
    void ReadFromDevice(uint32_t first, uint32_t last) override;
    VqCfgConfigData& operator=(const VqCfgConfigData& other) override;
    VqCfgVQ4ConfigData& operator=(const VqCfgVQ4ConfigData& other) {
        operator=(static_cast<const VqCfgConfigData&>(other));
        return *this;
    }
    uint16_t GetReservedWord1() const override { return 0; }
    uint16_t GetReservedWord2() const override { return 0; }
    void UpdateReservedWord2() override;
    uint16_t GetSystemId() const override { return 0x430; }
    bool IsComplete() const override;
    bool IsAddressInRange(uint32_t address) const override;
    void Allocate() override;
    void PrepareForTransfer() override;
    bool AcceptLoadedByte(uint32_t) const override { return true; }
    bool AcceptsLoadedRange(uint32_t start, uint32_t stop) const override;

    // --- echo buffer ---
    void SetupEcho(bool configMode, const uint8_t* source, bool echoValid, bool echoReceived);
    void AllocateEcho();
    void ReleaseEcho();
    void StoreEchoBytes(const uint8_t* source, uint32_t address, uint32_t count);
    uint32_t GetEchoSize() const { return echoSize_; }
    void SetEchoValid() { echoValid_ = 1; }
    void SetEchoInvalid() { echoValid_ = 0; }
    bool IsEchoValid() const { return echoValid_ != 0; }
    bool IsEchoReceived() const { return echoReceived_ != 0; }
    const uint8_t* GetEcho() const { return echo_.get(); }
    void TakeOverEcho();

    bool IsInConfigMode() const { return configMode_ != 0; }
    const MemoryLayout& GetMemoryLayout() const { return layout_; }
    bool IsProtectedRange(uint16_t address, uint16_t length) const;

    // --- time stamps ---
    void StampFieldTime(uint16_t fieldNumber);
    void StampConfigTime();
    static uint16_t MakeDateWord(const MscSystemInfo::Time& time);
    static uint16_t MakeTimeWord(const MscSystemInfo::Time& time);

    // --- transfer ---
    void EnterConfigMode();
    void LeaveConfigMode();
    void ConfirmEcho(bool accepted);
    void SetStandardConfig();
    // Consumes the message in every case (the reference is cleared); true for a data or end
    // message of the transfer, false for a foreign message handed back to the link.
    bool ProcessTransferMessage(const PtkMessage*& message, bool intoEcho);
    bool WaitForAnswer(const uint8_t* ids, uint16_t idCount, uint16_t limit,
                       const PtkMessage*& answer);

    // Clock of the time stamps; tests replace it (null restores the system clock).
    using ClockFn = MscSystemInfo::Time (*)();
    static void SetClock(ClockFn clock);

    // Waits and pauses of the transfer. The defaults are what the scanner needs; tests shorten
    // them so that a missing answer does not cost half a minute.
    struct Timing {
        uint32_t answerWaitMs = 5000;        // answers to 0x11, 0x30 and an accepted echo
        uint32_t longWaitMs = 30000;         // end of a write, its echo, acknowledged 0x33 and 0x34
        uint32_t standardAckWaitMs = 10000;  // acknowledgement of 0x38
        uint32_t modePauseMs = 500;          // after entering and after leaving configuration mode
        uint32_t acceptPauseMs = 200;        // before a read image is accepted
        uint32_t standardPauseMs = 300;      // after 0x38
        // Whole deadline of a range read and of an echo: the wire time of the bytes at the
        // line's baud rate, times the factor, plus the margin. A line that keeps sending data
        // can hold the transfer no longer than that.
        uint32_t deadlineWireFactor = 3;
        uint32_t deadlineMarginMs = 10000;
    };
    static Timing& GetTiming();
    // The deadline of a transfer of count image bytes, in milliseconds.
    static uint32_t TransferDeadlineMs(uint32_t count);

  private:
    void WriteWord(uint32_t address, uint16_t value);
    void CheckTransferAddress(uint32_t address) const;

    MemoryLayout layout_;
    uint32_t echoSize_ = 0;
    uint8_t configMode_ = 0;
    std::unique_ptr<uint8_t[]> echo_;
    uint8_t echoValid_ = 0;
    uint8_t echoReceived_ = 0;
};
