#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/msc_base.h"

// The named authority actions and their minimum levels, in registration order.
class AthActionManager : public MscBase {
  public:
    struct Item {
        std::string name;
        uint16_t minimumLevel = 0;
    };

    AthActionManager() = default;
    ~AthActionManager() override;

    // Appends an action; a name may appear twice, the first entry then decides.
    void RegisterAction(const std::string& name, uint16_t minimumLevel);
    // Whether the current level reaches the minimum level of the first action of that name
    // (names compared exactly); an unknown name is refused without asking for the level.
    bool IsActionAllowed(const std::string& name) const;
    void Clear();

    const std::vector<Item>& GetItems() const { return items_; }

  private:
    std::vector<Item> items_;
};
