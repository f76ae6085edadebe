#pragma once

// One address range of the scanner's configuration memory held in the PC: the bytes, a valid
// flag, the CRC over them and the text form in which a block is kept in configuration files
// and at the start of a service file.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_crc.h"

class VqCfgConfigData : public MscBase {
  public:
    VqCfgConfigData(uint32_t start, uint32_t stop, bool withLevel);
    ~VqCfgConfigData() override;

    // Blocks are copied with operator= only; a copy constructor would bypass the virtual
    // allocation of the derived image.
    VqCfgConfigData(const VqCfgConfigData&) = delete;

    // --- virtual operations, in the order of the class's table ---
    virtual void Free();
    virtual void ClearRange(uint32_t first, uint32_t last);
    virtual void ClearAll();
    virtual bool WriteAllToDevice();
    virtual void ReadAllFromDevice();
    virtual bool WriteToDevice(uint32_t first, uint32_t last, bool finish);
    virtual void ReadFromDevice(uint32_t first, uint32_t last);
    virtual void StoreToStream(std::ostream& os);
    virtual void LoadFromStream(std::istream& is);
    virtual VqCfgConfigData& operator=(const VqCfgConfigData& other);
    virtual uint16_t GetReservedWord1() const;
    virtual uint16_t GetReservedWord2() const;
    virtual void UpdateReservedWord2();
    virtual uint16_t GetSystemId() const;
    virtual bool IsComplete() const;
    virtual bool IsAddressInRange(uint32_t address) const;
    virtual void Allocate();
    virtual uint16_t GetCRC() const;
    virtual void PrepareForTransfer();
    virtual bool AcceptLoadedByte(uint32_t index) const;
    // Range check of a block read from a file, made before anything is allocated: a file
    // must not decide how much memory the program takes.
    virtual bool AcceptsLoadedRange(uint32_t start, uint32_t stop) const;

    // --- plain operations ---
    void Setup(uint32_t start, uint32_t stop, const uint8_t* source, bool valid,
               const MscCRC* crcSettings);
    uint32_t GetSize() const { return stop_ - start_ + 1; }
    uint32_t GetFirstAddress() const { return start_; }
    uint32_t GetLastAddress() const { return stop_; }
    void ReleaseBuffer();
    bool IsValid() const { return valid_ != 0; }
    void SetValid() { valid_ = 1; }
    void SetInvalid() { valid_ = 0; }
    void StoreBytes(const uint8_t* source, uint32_t address, uint32_t count);

    uint32_t GetAuthorityLevel() const { return authorityLevel_; }
    void SetAuthorityLevel(uint32_t level) { authorityLevel_ = level; }
    bool IsWithLevel() const { return withLevel_ != 0; }

    // Direct view of the bytes; null when no range is set. Position i is address start + i.
    const uint8_t* GetBuffer() const { return buffer_.get(); }
    uint8_t* GetBuffer() { return buffer_.get(); }
    bool HasBuffer() const { return buffer_ != nullptr; }

    // Reads and writes single bytes with the block's address, buffer and validity checks.
    class Iterator : public MscBase {
      public:
        explicit Iterator(VqCfgConfigData* data) : data_(data) {}
        virtual uint8_t Read(uint32_t address) const;
        virtual void Write(uint32_t address, uint8_t value);
        // count bytes from address on, appended to out: what count calls of Read give, with
        // the same failure at the same byte. An iterator that reads elsewhere than the block's
        // buffer overrides both.
        virtual void ReadBytes(uint32_t address, uint32_t count, std::string& out) const;

      protected:
        void ReadEach(uint32_t address, uint32_t count, std::string& out) const;
        VqCfgConfigData* data_;
    };

    class EX_InvalidAdress : public EX_Base {
      public:
        explicit EX_InvalidAdress(uint32_t address);
        uint32_t GetAddress() const { return address_; }

      private:
        uint32_t address_;
    };
    class EX_DataIsNotValid : public EX_Base {
      public:
        EX_DataIsNotValid();
    };
    class EX_NoDataCreated : public EX_Base {
      public:
        EX_NoDataCreated();
    };
    class EX_InvalidIDRead : public EX_Base {
      public:
        explicit EX_InvalidIDRead(uint16_t id);
        uint16_t GetId() const { return id_; }

      private:
        uint16_t id_;
    };
    class EX_InvalidFile : public EX_Base {
      public:
        EX_InvalidFile();
    };
    // The block's text does not begin with a system id: the file holds data of another kind
    // (an area file, say), not a damaged configuration.
    class EX_OtherKindOfFile : public EX_Base {
      public:
        EX_OtherKindOfFile();
    };
    class EX_ErrorWhileStoring : public EX_Base {
      public:
        explicit EX_ErrorWhileStoring(const std::string& step);
        const std::string& GetStep() const { return step_; }

      private:
        std::string step_;
    };
    class EX_ErrorWhileLoading : public EX_Base {
      public:
        explicit EX_ErrorWhileLoading(const std::string& step);
        const std::string& GetStep() const { return step_; }

      private:
        std::string step_;
    };

  protected:
    // The CRC calculator works on the attached buffer; nothing attached gives 0.
    void AttachCrc(const uint8_t* data, uint32_t length) {
        crcData_ = data;
        crcLength_ = length;
    }

    uint32_t start_ = 0;
    uint32_t stop_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    MscCRC crc_;
    const uint8_t* crcData_ = nullptr;
    uint32_t crcLength_ = 0;
    uint8_t valid_ = 0;
    uint32_t authorityLevel_ = 0;
    uint8_t withLevel_ = 0;
};
