#pragma once

// Follows the status that every frame of the scanner carries, for a caller that wants it
// without the status model: while reading is on, the object takes over the protocol
// interface's status callback, condenses each frame's status into a 9-byte snapshot and a
// status code, and calls its callbacks only when one of them changes.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "link/ptk_vq4_interface.h"

class PtkVQ4Status;

class CmdVQ4Status : public MscBase {
  public:
    static constexpr size_t kSnapshotSize = 9;
    using Snapshot = std::array<uint8_t, kSnapshotSize>;

    // Called on the protocol's receiving thread with the lock "CmdVQ4Status" held, with the
    // address of the stored snapshot or of the last code (valid during the call only). A
    // callback may end the process (exit): the exit handler lets go of the lock its frames hold
    // (foundation/msc_exit.h).
    using SnapshotCallback = std::function<void(const uint8_t* snapshot)>;
    using CodeCallback = std::function<void(const uint8_t* code)>;

    // Registers the one object (EX_InstanceExists when one exists). Either callback may be empty.
    CmdVQ4Status(SnapshotCallback snapshotCallback, CodeCallback codeCallback);
    ~CmdVQ4Status() override;

    CmdVQ4Status(const CmdVQ4Status&) = delete;
    CmdVQ4Status& operator=(const CmdVQ4Status&) = delete;

    // Installs statusMessageStatic as the protocol interface's status callback, keeping the one
    // it replaces; StopReading puts that one back. Both do nothing when already in that state.
    void StartReading();
    void StopReading();
    bool IsReading() const { return reading_; }

    // The protocol interface's status callback while reading is on; takes over the status.
    static void statusMessageStatic(PtkVQ4Status* status);

    // Flags 0 to 6 as 0 or 1, then the low and the high field selection.
    static Snapshot MakeSnapshot(const PtkVQ4Status& status);

    Snapshot GetSnapshot() const;
    uint8_t GetLastCode() const;

    static MscLockable& GetLock();

  private:
    void ProcessStatus(const PtkVQ4Status& status);
    void StopReadingLocked();

    std::unique_ptr<MscSingleInstance<CmdVQ4Status>> registration_;
    Snapshot snapshot_{};
    uint8_t lastCode_ = 0;
    PtkVQ4Interface::StatusCallback savedStatusCallback_ = nullptr;
    SnapshotCallback snapshotCallback_;
    CodeCallback codeCallback_;
    std::atomic<bool> shuttingDown_{false};
    std::atomic<bool> reading_{false};
};
