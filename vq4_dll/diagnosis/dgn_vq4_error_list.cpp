/*
 * Reads the scanner's error list over the diagnosis link, keeps it as items, renders the items as
 * text and clears the list on the device. A read sends one request, waits among unrelated messages
 * for either kind of list answer and passes its data to TakeOver, which replaces the stored
 * entries. A clear goes through configuration mode when the status model reports mode 2 or cannot
 * be asked, and empties the local copy only after the send succeeded. Both refresh the access
 * level before they build a message with the password bytes.
 */
#include "diagnosis/dgn_vq4_error_list.h"

#include <chrono>
#include <cstdio>

#include "authority/ath_interface.h"
#include "diagnosis/dgn_duration.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"

namespace {

constexpr uint8_t kRead = Vq4MessageId::kErrorListRead;
constexpr uint8_t kReadTimestamped = Vq4MessageId::kErrorListReadTimestamped;
constexpr uint8_t kClear = Vq4MessageId::kErrorListClear;
constexpr uint8_t kList = Vq4MessageId::kErrorList;
constexpr uint8_t kListTimestamped = Vq4MessageId::kErrorListTimestamped;
constexpr int kMaxForeignMessages = 100;
constexpr size_t kPasswordField = 8;

std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Cuts a longer password to the 8-byte field; a shorter one keeps its own length and is not
// padded.
std::vector<uint8_t> PasswordBytes() {
    std::vector<uint8_t> bytes = AthInterface::GetPasswordBytes();
    if (bytes.size() > kPasswordField) bytes.resize(kPasswordField);
    return bytes;
}

// The message of an error: its text from the error-text file, or the default text.
std::string Message(uint16_t function, uint16_t number) {
    auto manager = MscSingleInstance<ErrVQ4ErrorListManager>::GetUser();
    if (manager->IsKnown(function, number))
        return LangReader::GetText("VQ4_ERROR_MESSAGES", manager->GetText(function, number));
    return LangReader::GetText("VQ4_ERROR_MESSAGES", "vq4_error_default");
}

std::string Heading(const char* id) {
    return LangReader::GetText("ERROR_LIST_DIALOG", id);
}

// Fields beyond the end of the data read as 0.
uint16_t WordAt(const std::vector<uint8_t>& data, size_t offset) {
    // High byte first: the bytes 01 02 give 0x0102, and a datum that ends after the 01 gives
    // 0x0100.
    const uint8_t high = offset < data.size() ? data[offset] : 0;
    const uint8_t low = offset + 1 < data.size() ? data[offset + 1] : 0;
    return static_cast<uint16_t>((high << 8) | low);
}

}  // namespace

// ---------------------------------------------------------------------------- entry

std::string DgnVQ4ErrorItem::GetText() const {
    std::string text = " ";
    try {
        text += Message(function_, number_);
        // The bracketed part is built completely before it is appended, so a heading that fails
        // leaves the message alone and no half-open bracket.
        text += " [" + Heading("function") + std::to_string(function_) + Heading("number") +
                std::to_string(number_) + Heading("parameter") + std::to_string(parameter_) + "] ";
        if (time_ != 0) text += "  <" + dgnDurationText(time_) + "> ";
    } catch (...) {
        // The text ends where it stands.
    }
    return text;
}

std::string DgnVQ4ErrorItem::GetReportText() const {
    std::string text;
    try {
        text += Message(function_, number_);
        text += " [" + Heading("function") + ": " + std::to_string(function_) + "; " +
                Heading("number") + ": " + std::to_string(number_) + "; " + Heading("parameter") +
                ": " + std::to_string(parameter_) + "] ";
        if (time_ != 0) text += "  <" + dgnDurationText(time_) + "> ";
    } catch (...) {
    }
    return text;
}

std::ostream& operator<<(std::ostream& os, const DgnVQ4ErrorItem& item) {
    return os << item.GetReportText();
}

// ---------------------------------------------------------------------------- list

DgnVQ4ErrorList::EX_CannotSendCommand::EX_CannotSendCommand(uint8_t command)
    : EX_Base("DgnVQ4ErrorList::EX_CannotSendCommand") {
    GetStream() << "cannot send command 0x" << Hex(command);
}

DgnVQ4ErrorList::EX_NoAnswer::EX_NoAnswer() : EX_Base("DgnVQ4ErrorList::EX_NoAnswer") {
    GetStream() << "no error-list received";
}

DgnVQ4ErrorList::~DgnVQ4ErrorList() = default;

// The data start with a count word, followed by records of recordSize bytes in the order number,
// parameter, function, which differs from the argument order of Set. A 10-byte record adds the
// time as two words, high word first.
void DgnVQ4ErrorList::TakeOver(const std::vector<uint8_t>& data, size_t recordSize) {
    const uint16_t count = WordAt(data, 0);
    if (count == 0) {
        Clear();
        return;
    }
    // At most 8 entries are stored, but Create is given the reported count too: a count of 12
    // gives n = 8.
    const uint16_t n = std::min<uint16_t>(count, kMaxEntries);
    Create(n, count);
    for (uint16_t i = 0; i < n; ++i) {
        // With 10-byte records, entry 1 starts at 2 + 10 = 12: number at 12, parameter at 14,
        // function at 16, time at 18.
        const size_t at = 2 + recordSize * i;
        uint32_t time = 0;
        if (recordSize == 10)
            time = (static_cast<uint32_t>(WordAt(data, at + 6)) << 16) | WordAt(data, at + 8);
        At(i).Set(WordAt(data, at + 4), WordAt(data, at), WordAt(data, at + 2), time);
    }
}

int DgnVQ4ErrorList::ReadFromDevice() {
    // The time-stamped request needs both the flag and the status model's confirmation; a failure
    // to ask falls back to the plain request.
    bool timestamped = false;
    if (withTimestamp_) {
        try {
            DgnStatusUser status;
            timestamped = status->IsCommandSupported(kReadTimestamped);
        } catch (...) {
        }
    }

    MscCallWaits::RefuseRequest("reading the error list");
    auto link = DgnLink::Acquire();
    AthVQ4Interface::UpdateAccessLevel();
    DgnExchangeGuard exchange(*link, dgnTiming().errorListWaitMs);
    const uint8_t request = timestamped ? kReadTimestamped : kRead;
    PtkVQ4OutputMessage message(request, {}, PasswordBytes(), 1);
    MscProgress::Start(1);
    if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(request);

    // Other messages may come meanwhile; a link that keeps sending them must not hold the
    // caller for ever.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(dgnTiming().errorListDeadlineMs);
    int result = -1;
    int foreign = 0;
    for (;;) {
        std::unique_ptr<const PtkMessage> answer = link->WaitForMessage();
        if (!answer) break;
        const PtkVQ4Message* vq4 = dgnAsVQ4(answer.get());
        // The record size follows the id of the answer, not that of the request, so a plain list
        // sent in reply to a time-stamped request is still split correctly.
        if (vq4 && (vq4->GetId() == kList || vq4->GetId() == kListTimestamped)) {
            if (vq4->GetDataSize() > 0) {
                TakeOver(vq4->GetData(), vq4->GetId() == kList ? 6 : 10);
                result = 0;
            }
            break;
        }
        // Ownership goes back to the link here, so vq4 must not be used afterwards. The deadline
        // is looked at only after such a message; silence ends the loop through the empty answer
        // instead.
        link->HandBackMessage(std::move(answer));
        if (++foreign >= kMaxForeignMessages || std::chrono::steady_clock::now() >= deadline) break;
    }
    MscProgress::Finish();
    return result;
}

void DgnVQ4ErrorList::Read() {
    if (ReadFromDevice() < 0) throw EX_NoAnswer();
}

int DgnVQ4ErrorList::ClearOnDevice() {
    MscCallWaits::RefuseRequest("clearing the error list");
    AthVQ4Interface::UpdateAccessLevel();
    bool configMode = true;
    try {
        DgnStatusUser status;
        configMode = status->GetOperationMode() == 2;
    } catch (...) {
        // Without a status model the safe way is through configuration mode.
    }

    auto link = DgnLink::Acquire();
    MscProgress::Start(3);
    try {
        // Inside the try: a 0x11 that could not be sent may still have reached the scanner.
        if (configMode && DgnVQ4Manager::SwitchToConfigMode() < 0) return -1;
        MscProgress::SetPosition(1);
        {
            // The guard covers only the send, as no answer is awaited, and is gone before
            // EndConfigMode takes the system lock itself.
            DgnExchangeGuard exchange(*link);
            PtkVQ4OutputMessage message(kClear, {}, PasswordBytes(), 1);
            if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(kClear);
        }
        Clear();
        MscProgress::SetPosition(2);
    } catch (...) {
        // Also runs when the switch itself threw. A second failure is swallowed so that the caller
        // gets the first one.
        if (configMode) {
            try {
                DgnVQ4Manager::EndConfigMode();
            } catch (...) {
            }
        }
        throw;
    }
    // Outside the try, so a failure to leave reaches the caller without a second attempt to leave.
    if (configMode) {
        MscProgress::SetAction("WAIT_FOR_CONNECTION");
        DgnVQ4Manager::EndConfigMode();
    }
    MscProgress::Finish();
    return 0;
}
