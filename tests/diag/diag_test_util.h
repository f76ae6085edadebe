#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "authority/ath_interface.h"
#include "authority/ath_maker_secrets.h"
#include "authority/ath_secret.h"
#include "authority/ath_vq4_control.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "link/ptk_message.h"
#include "status/sts_vq4_info.h"

namespace diagtest {

using Bytes = std::vector<uint8_t>;

inline Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct Sent {
    uint8_t id = 0;
    Bytes data;
    Bytes extra;
    bool ackRequired = false;
    uint32_t ackWaitMs = 0;
};

// A scanner in the same process, behind the link seam: records every call and answers from a
// queue that the reaction to each sent message fills. A wait on an empty queue returns at once
// with nothing, as a time-out would.
class FakeScanner {
  public:
    using Reaction = std::function<void(const Sent& sent, FakeScanner& scanner)>;

    void React(Reaction reaction) { reaction_ = std::move(reaction); }
    // Send result of a message id (default 1, delivered).
    void SetSendResult(uint8_t id, uint8_t result) { sendResult_[id] = result; }

    void Push(uint8_t id, const Bytes& data) {
        queue_.push_back(std::make_unique<PtkVQ4Message>(id, data, Bytes{}));
    }
    void PushForeign(int count, uint8_t id = 0x5A) {
        for (int i = 0; i < count; ++i) Push(id, {0x01});
    }

    // --- the seam's side ------------------------------------------------------------------
    uint8_t OnSend(const PtkVQ4OutputMessage& m, uint32_t ackWaitMs) {
        Sent s{m.GetId(), m.GetData(), m.GetExtra(), m.IsAckRequired(), ackWaitMs};
        sent_.push_back(s);
        auto it = sendResult_.find(s.id);
        const uint8_t result = it == sendResult_.end() ? 1 : it->second;
        if (result == 1 && reaction_) reaction_(s, *this);
        return result;
    }
    std::unique_ptr<const PtkMessage> OnWait() {
        ++waits_;
        if (queue_.empty()) return nullptr;
        auto m = std::move(queue_.front());
        queue_.pop_front();
        return m;
    }

    void DropQueue() { queue_.clear(); }

    // --- what was done ----------------------------------------------------------------------
    const std::vector<Sent>& SentMessages() const { return sent_; }
    std::vector<uint8_t> SentIds() const {
        std::vector<uint8_t> ids;
        for (const auto& s : sent_) ids.push_back(s.id);
        return ids;
    }
    void ClearSent() { sent_.clear(); }

    int locks = 0;
    int unlocks = 0;
    int startQueueing = 0;
    int stopQueueing = 0;
    int handedBack = 0;
    std::vector<uint32_t> waitTimes;
    std::vector<uint32_t> writeDelays;
    uint32_t defaultWriteDelay = 40;
    int waits_ = 0;

    bool Balanced() const { return locks == unlocks && startQueueing == stopQueueing; }

  private:
    Reaction reaction_;
    std::map<uint8_t, uint8_t> sendResult_;
    std::vector<Sent> sent_;
    std::deque<std::unique_ptr<const PtkMessage>> queue_;
};

class FakeLink : public DgnLink {
  public:
    explicit FakeLink(FakeScanner& s) : s_(s) {}
    void LockSystem() override { ++s_.locks; }
    void UnlockSystem() override { ++s_.unlocks; }
    void StartQueueing() override { ++s_.startQueueing; }
    // Like the protocol interface: what is still queued goes to the normal message callback.
    void StopQueueing() override {
        ++s_.stopQueueing;
        s_.DropQueue();
    }
    void SetWaitTime(uint32_t ms) override { s_.waitTimes.push_back(ms); }
    uint8_t SendMessage(const PtkVQ4OutputMessage& m, uint32_t ackWaitMs) override {
        return s_.OnSend(m, ackWaitMs);
    }
    std::unique_ptr<const PtkMessage> WaitForMessage() override { return s_.OnWait(); }
    void HandBackMessage(std::unique_ptr<const PtkMessage>) override { ++s_.handedBack; }
    void SetWriteDelay(uint32_t ms) override { s_.writeDelays.push_back(ms); }
    uint32_t GetDefaultWriteDelay() override { return s_.defaultWriteDelay; }

  private:
    FakeScanner& s_;
};

// Puts the fake in place of the protocol interface for the life of the scope.
class ScopedFakeLink {
  public:
    explicit ScopedFakeLink(FakeScanner& s) {
        DgnLink::SetFactory([&s] { return std::make_unique<FakeLink>(s); });
    }
    ~ScopedFakeLink() { DgnLink::SetFactory(nullptr); }
};

// No pauses, and the restart waits end after two steps.
class FastDiagTiming {
  public:
    FastDiagTiming() : saved_(dgnTiming()) {
        DgnTiming& t = dgnTiming();
        t.configSwitchPauseMs = 0;
        t.standardConfigPauseMs = 0;
        t.restartPollMs = 0;
        t.restartDropPolls = 2;
        t.restartReturnPolls = 2;
        t.levelPauseMs = 0;
    }
    ~FastDiagTiming() { dgnTiming() = saved_; }

  private:
    DgnTiming saved_;
};

// A typical answer: 'A' with the request's four bytes and the datum.
inline Bytes Echo(const Sent& s, const Bytes& datum = {}) {
    Bytes data(s.data.begin(), s.data.begin() + std::min<size_t>(4, s.data.size()));
    data.insert(data.end(), datum.begin(), datum.end());
    return data;
}

inline uint16_t Word(const Bytes& d, size_t at) {
    return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}

// A scanner that answers reads from a table of items, confirms configuration mode, answers
// writes with their echo and the look-up table stop with success.
inline FakeScanner::Reaction StandardScanner(std::map<uint16_t, Bytes>* items) {
    return [items](const Sent& s, FakeScanner& f) {
        switch (s.id) {
            case 0x40: {
                const uint16_t item = Word(s.data, 0);
                auto it = items->find(item);
                f.Push('A', Echo(s, it == items->end() ? Bytes{0x00} : it->second));
                break;
            }
            case 0x42:
                f.Push('A', Echo(s));
                break;
            case 0x11:
                f.Push(0x11, {});
                break;
            case 0x66:
                f.Push(0x66, {0x00, 0x07, 0x00, 0x01});
                break;
            default:
                break;
        }
    };
}

// Cheap hashes for test secrets.
inline std::string TestHash(const std::string& secret) {
    return AthSecret::Hash(secret, AthSecret::Cost::Minimum);
}

// Status model, authority (level 0) and diagnosis objects over a fake scanner.
struct DiagWorld {
    FastDiagTiming timing;
    FakeScanner scanner;
    ScopedFakeLink link{scanner};
    StsVQ4Info status;
    AthVQ4Interface authority;
    AthVQ4Control control{nullptr, "", false, "", &dgnSendAccessLevel};
    DgnVQ4Diagnosis diagnosis;
    DgnVQ4Manager manager;
    std::map<uint16_t, Bytes> items;

    DiagWorld() { scanner.React(StandardScanner(&items)); }

    // Puts a level and password in force without any exchange.
    void Enter(uint16_t level, const std::string& password) {
        control.SetCurrentLevel(level);
        control.SetPassword(password);
    }
};

}  // namespace diagtest

#include <filesystem>
#include <fstream>

#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"

namespace diagtest {

// Writes data as a scrambled save-stream container, as the shipped data files are.
inline void WriteContainer(const std::filesystem::path& path, const std::string& data) {
    MscSaveOFStream out(path, std::ios::out | std::ios::trunc, true);
    out << data;
    out.Close();
}

// A fresh, empty directory of the running test below the working directory.
inline std::filesystem::path FreshDir(const std::string& name) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::current_path() / "scratch" /
        (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A language reader over the given panels for the life of the scope.
class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& panels) {
        const auto path = FreshDir("lang") / "lang.cfg";
        WriteContainer(path, "\"test\" 1\n" + panels);
        reader_ = std::make_unique<LangReader>(path.string());
    }

  private:
    std::unique_ptr<LangReader> reader_;
};

}  // namespace diagtest
