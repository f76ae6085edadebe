#pragma once

// State of the contour module behind the exported con* functions: the table of contour
// handles with their configuration areas, the module's measure area that serves as the
// reference for angle conversions, and the snapping area.
//
// The table takes no lock: the handles are used from the caller's thread only (the operator
// program's user-interface thread), the measurement and teach-in exports included.

#include <cstdint>
#include <memory>

#include "contour/con_vq4_areas.h"

// One entry of the handle table: a handle number and the area it owns.
class ContourItem {
  public:
    // Takes the next handle number and writes it to handleOut (when given); owns the area.
    ContourItem(std::unique_ptr<ConVQ4ConfigArea> area, uint32_t* handleOut);
    virtual ~ContourItem();
    ContourItem(const ContourItem&) = delete;
    ContourItem& operator=(const ContourItem&) = delete;

    uint32_t GetHandle() const { return handle_; }
    ConVQ4ConfigArea* GetArea() const { return area_.get(); }

  private:
    uint32_t handle_;
    std::unique_ptr<ConVQ4ConfigArea> area_;
};

namespace ConHandles {

bool IsInitialised();
// Accepts scanner type 4 only (low 16 bits); false for any other.
bool Initialise(int32_t scannerType);
// Destroys every item of the table and clears the initialised flag.
void Done();

// Creates a configuration area of the type and enters it; the handle goes to handleOut.
uint32_t Create(int32_t type, uint32_t* handleOut);
// Removes and destroys the item; false when the handle is not in the table.
bool Delete(uint32_t handle);
// The area behind a handle, null when the handle is not in the table.
ConVQ4ConfigArea* Find(uint32_t handle);

// The module's measure area once initContourDLL has succeeded, else null.
ConVQ4MeasureArea* GetMeasureArea();
// The area that snaps points to the grid, built on first use.
ConVQ4MeasureArea& GetSnappingArea();

// A teach-in writes its result into a handle's area from the protocol's receiving thread.
// The measurement module registers a hook that cancels a teach-in whose target is the given
// area and returns only when nothing writes into it any more. It is called before an area is
// destroyed by deleteConArea or doneContourDLL. Null removes the hook.
using TeachInCancelHook = void (*)(const ConArea* area);
void SetTeachInCancelHook(TeachInCancelHook hook);

}  // namespace ConHandles
