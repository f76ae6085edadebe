/*
 * Keeps the contour module's state in one object built on first use and gives out numbers for
 * configuration areas. Create wraps a new area in an item, which takes the next number and enters
 * the map; Find looks it up, Delete and Done remove it. Both removals call the teach-in hook
 * before erasing, because a teach-in may still be writing into the area.
 */
#include "contour/con_handle_table.h"

#include <atomic>
#include <map>

namespace {
// Built when the library is loaded, so that it counts among the objects alive from the start.
ConVQ4MeasureArea g_measureArea;

struct ModuleState {
    int32_t initialised = 0;
    int16_t scannerType = 0;
    ConVQ4MeasureArea* measureArea = nullptr;
    std::map<uint32_t, std::unique_ptr<ContourItem>> table;
    uint32_t nextHandle = 1;  // 0 is never a valid handle; numbers are never reused
    std::unique_ptr<ConVQ4MeasureArea> snappingArea;
};

ModuleState& State() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static ModuleState& state = *new ModuleState;
    return state;
}

std::atomic<ConHandles::TeachInCancelHook> g_teachInCancelHook{nullptr};

void CancelTeachIn(const ConArea* area) {
    // Loaded once into a local, so that removing the hook between the test and the call cannot
    // lead to a call through null.
    if (ConHandles::TeachInCancelHook hook = g_teachInCancelHook.load()) hook(area);
}
}  // namespace

ContourItem::ContourItem(std::unique_ptr<ConVQ4ConfigArea> area, uint32_t* handleOut)
    : handle_(State().nextHandle++), area_(std::move(area)) {
    if (handleOut) *handleOut = handle_;
}

ContourItem::~ContourItem() = default;

namespace ConHandles {

bool IsInitialised() {
    return State().initialised == 1;
}

bool Initialise(int32_t scannerType) {
    ModuleState& s = State();
    // A repeated call succeeds before the type is looked at.
    if (s.initialised) return true;
    // 0x10004 passes, since its low 16 bits are 4.
    if (static_cast<int16_t>(scannerType & 0xFFFF) != 4) return false;
    s.measureArea = &g_measureArea;
    s.initialised = 1;
    s.scannerType = 4;
    return true;
}

void Done() {
    ModuleState& s = State();
    if (s.initialised != 1) return;
    for (auto it = s.table.begin(); it != s.table.end();) {
        CancelTeachIn(it->second->GetArea());
        it = s.table.erase(it);
    }
    // The measure area pointer and nextHandle stay, so a handle from before Done is not given out
    // again after a new Initialise.
    s.initialised = 0;
}

uint32_t Create(int32_t type, uint32_t* handleOut) {
    auto area = std::make_unique<ConVQ4ConfigArea>(type);
    auto item = std::make_unique<ContourItem>(std::move(area), handleOut);
    const uint32_t handle = item->GetHandle();
    State().table.emplace(handle, std::move(item));
    return handle;
}

bool Delete(uint32_t handle) {
    auto& table = State().table;
    auto it = table.find(handle);
    if (it == table.end()) return false;
    CancelTeachIn(it->second->GetArea());
    table.erase(it);
    return true;
}

ConVQ4ConfigArea* Find(uint32_t handle) {
    auto& table = State().table;
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second->GetArea();
}

ConVQ4MeasureArea* GetMeasureArea() {
    return State().measureArea;
}

ConVQ4MeasureArea& GetSnappingArea() {
    ModuleState& s = State();
    // Done leaves this area alone, so references to it stay valid.
    if (!s.snappingArea) s.snappingArea = std::make_unique<ConVQ4MeasureArea>();
    return *s.snappingArea;
}

void SetTeachInCancelHook(TeachInCancelHook hook) {
    g_teachInCancelHook.store(hook);
}

}  // namespace ConHandles
