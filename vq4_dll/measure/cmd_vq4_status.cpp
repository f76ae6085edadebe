#include "measure/cmd_vq4_status.h"

#include "link/ptk_vq4_status.h"

namespace {
// Codes with bit 0 clear between these bounds are reported: 2 and 4.
constexpr uint8_t kLowestCode = 1;
constexpr uint8_t kHighestCode = 5;
}  // namespace

MscLockable& CmdVQ4Status::GetLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("CmdVQ4Status");
    return lock;
}

CmdVQ4Status::CmdVQ4Status(SnapshotCallback snapshotCallback, CodeCallback codeCallback)
    : snapshotCallback_(std::move(snapshotCallback)), codeCallback_(std::move(codeCallback)) {
    registration_ = std::make_unique<MscSingleInstance<CmdVQ4Status>>(this);
}

CmdVQ4Status::~CmdVQ4Status() {
    shuttingDown_ = true;
    MscLockGuard guard(GetLock());
    try {
        StopReadingLocked();
    } catch (...) {
    }
    registration_.reset();
}

void CmdVQ4Status::StartReading() {
    if (reading_) return;
    auto base = MscSingleInstance<PtkInterface>::GetUser();
    auto* vq4 = dynamic_cast<PtkVQ4Interface*>(base.Get());
    if (!vq4) throw MscSingleInstanceExceptions::EX_InstanceNotExists("PtkVQ4Interface");
    MscLockGuard guard(GetLock());
    if (reading_) return;
    savedStatusCallback_ = vq4->GetStatusCallback();
    vq4->SetStatusCallback(&CmdVQ4Status::statusMessageStatic);
    reading_ = true;
}

void CmdVQ4Status::StopReading() {
    MscLockGuard guard(GetLock());
    StopReadingLocked();
}

void CmdVQ4Status::StopReadingLocked() {
    if (!reading_) return;
    // A link taken down first has no callback left to restore.
    if (MscSingleInstance<PtkInterface>::Exists()) {
        auto base = MscSingleInstance<PtkInterface>::GetUser();
        if (auto* vq4 = dynamic_cast<PtkVQ4Interface*>(base.Get()))
            vq4->SetStatusCallback(savedStatusCallback_);
    }
    savedStatusCallback_ = nullptr;
    reading_ = false;
}

void CmdVQ4Status::statusMessageStatic(PtkVQ4Status* status) {
    if (!status) return;
    std::unique_ptr<PtkVQ4Status> owned(status);
    MscLockGuard guard(GetLock());
    // The lock keeps the object, not a counted handle: its destructor takes the lock before
    // the registration goes. A client that leaves inside its callback never returns here, and
    // its object is ended at exit without a handle left counted.
    CmdVQ4Status* self = MscSingleInstance<CmdVQ4Status>::InstancePtr.load();
    if (!self) throw MscSingleInstanceExceptions::EX_InstanceNotExists("CmdVQ4Status");
    if (self->shuttingDown_) throw EX_Base("statusMessageStatic");
    self->ProcessStatus(*status);
}

CmdVQ4Status::Snapshot CmdVQ4Status::MakeSnapshot(const PtkVQ4Status& status) {
    Snapshot s{};
    for (int i = 0; i < 7; ++i) s[i] = status.IsFlagSet(i) ? 1 : 0;
    s[7] = status.GetFieldSelectionLow();
    s[8] = status.GetFieldSelectionHigh();
    return s;
}

void CmdVQ4Status::ProcessStatus(const PtkVQ4Status& status) {
    const Snapshot fresh = MakeSnapshot(status);
    if (fresh != snapshot_) {
        snapshot_ = fresh;
        if (snapshotCallback_) snapshotCallback_(snapshot_.data());
    }
    const uint8_t code = status.GetStatusBits();
    if (code >= kLowestCode && code <= kHighestCode && code != lastCode_) {
        lastCode_ = code;
        if (codeCallback_) codeCallback_(&lastCode_);
    }
}

CmdVQ4Status::Snapshot CmdVQ4Status::GetSnapshot() const {
    MscLockGuard guard(GetLock());
    return snapshot_;
}

uint8_t CmdVQ4Status::GetLastCode() const {
    MscLockGuard guard(GetLock());
    return lastCode_;
}
