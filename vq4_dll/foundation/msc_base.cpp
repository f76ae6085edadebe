/*
 * Keeps the process-wide counters behind object numbering and the live-object check. Constructors
 * raise the live count and the destructor lowers it; TestNumberOfObjects compares it with the
 * count StoreNumberOfObjects saved last, or with 0 before any such call.
 */
#include "foundation/msc_base.h"

std::atomic<uint32_t> MscBase::nextInstanceNumber_{0};
std::atomic<int32_t> MscBase::liveObjects_{0};
std::atomic<int32_t> MscBase::storedObjects_{0};
std::atomic<bool> MscBase::debug_{false};

MscBase::MscBase() : instanceNumber_(nextInstanceNumber_.fetch_add(1)) { ++liveObjects_; }

// The copy must be counted too, because its destructor lowers the count like any other.
MscBase::MscBase(const MscBase&) : instanceNumber_(nextInstanceNumber_.fetch_add(1)) {
    ++liveObjects_;
}

MscBase::~MscBase() { --liveObjects_; }

void MscBase::Print(std::ostream&) const {}

std::string MscBase::ToString() const { return {}; }

void MscBase::StoreNumberOfObjects() { storedObjects_ = liveObjects_.load(); }

bool MscBase::TestNumberOfObjects() { return liveObjects_.load() == storedObjects_.load(); }

int32_t MscBase::GetNumberOfObjects() { return liveObjects_.load(); }

void MscBase::SetDebug(bool on) { debug_ = on; }

bool MscBase::IsDebug() { return debug_; }
