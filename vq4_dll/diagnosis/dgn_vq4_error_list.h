#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "diagnosis/dgn_error_list.h"
#include "foundation/ex_base.h"

// One error of the scanner's list.
class DgnVQ4ErrorItem {
  public:
    DgnVQ4ErrorItem() = default;
    DgnVQ4ErrorItem(uint16_t function, uint16_t number, uint16_t parameter, uint32_t time = 0)
        : function_(function), number_(number), parameter_(parameter), time_(time) {}

    void Set(uint16_t function, uint16_t number, uint16_t parameter, uint32_t time) {
        function_ = function;
        number_ = number;
        parameter_ = parameter;
        time_ = time;
    }
    uint16_t GetFunction() const { return function_; }
    uint16_t GetNumber() const { return number_; }
    uint16_t GetParameter() const { return parameter_; }
    // Minutes; 0 when the scanner sent no time stamp.
    uint32_t GetTime() const { return time_; }

    // The display text of the error list window: " <message> [function..number..parameter..] "
    // and the age. Never throws.
    std::string GetText() const;
    // The report text of files and streams: "<message> [function: f; number: n; parameter: p] "
    // and the age. Never throws.
    std::string GetReportText() const;

  private:
    uint16_t function_ = 0;
    uint16_t number_ = 0;
    uint16_t parameter_ = 0;
    uint32_t time_ = 0;
};

std::ostream& operator<<(std::ostream& os, const DgnVQ4ErrorItem& item);

// The scanner's error list: read with 0x50 (or 0x55, time-stamped, from firmware 7 on) and
// cleared with 0x52.
class DgnVQ4ErrorList : public DgnErrorList<DgnVQ4ErrorItem> {
  public:
    static constexpr uint16_t kMaxEntries = 8;

    DgnVQ4ErrorList() = default;
    ~DgnVQ4ErrorList() override;

    void SetWithTimestamp(uint8_t flag) { withTimestamp_ = flag; }
    bool IsWithTimestamp() const { return withTimestamp_ != 0; }

    // 0 an answer was taken over; -1 no answer (time-out, too many other messages, or an
    // answer without data): the list stays as it was. EX_CannotSendCommand when the request
    // cannot be sent.
    int ReadFromDevice() override;
    // 0 cleared; -1 the scanner refused configuration mode.
    int ClearOnDevice() override;
    // ReadFromDevice that throws EX_NoAnswer instead of answering -1.
    void Read();

    class EX_CannotSendCommand : public EX_Base {
      public:
        explicit EX_CannotSendCommand(uint8_t command);
    };
    class EX_NoAnswer : public EX_Base {
      public:
        EX_NoAnswer();
    };

  private:
    void TakeOver(const std::vector<uint8_t>& data, size_t recordSize);

    std::atomic<uint8_t> withTimestamp_{0};
};
