// Scanner messages of arbitrary content through the measurement processing: measurement
// payloads of every width, with and without header and motion block, scanner error and warning
// messages, and a teach-in that they complete. Input: the first byte picks the message id, the
// rest is its data.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "contour/con_vq4_areas.h"
#include "link/ptk_interface.h"
#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"

namespace {

void DropMessage(const PtkMessage* m) {
    delete m;
}

struct Rig {
    Rig()
        : link(nullptr, &DropMessage, nullptr, nullptr),
          processing(
              nullptr,
              [this](ConVQ4MeasureArea& area) {
                  // What the callback of the exports reads of every measurement.
                  for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
                      sum += it->GetPoint().radius;
                  sum += area.GetIndexFromAngle(
                      ConArea::ExternalToInternalAngle(area.GetActualStartAngle(), area));
                  sum += area.GetMotionValues()[4];
              },
              [] {}, [](std::string) {}),
          target(ConArea::PersonArea) {
        processing.StartReading();
    }
    PtkInterface link;
    CmdVQ4Processing processing;
    ConVQ4ConfigArea target;
    double sum = 0.0;
};

constexpr uint8_t kIds[] = {0x20, 0x21, 0x22, 0x23, 0x53, 0x54, 0x41};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size == 0) return 0;
    const uint8_t id = kIds[data[0] % sizeof kIds];
    std::vector<uint8_t> payload(data + 1, data + size);
    // Every eighth input starts a short teach-in that the following inputs complete.
    if ((data[0] & 0xF8) == 0x80 && !rig.processing.IsTeaching())
        rig.processing.StartTeachIn(1, data[0] & 7, 0.0, 360.0, &rig.target);
    try {
        rig.link.DeliverMessage(new PtkVQ4Message(id, std::move(payload), {}));
    } catch (const EX_Base&) {
    } catch (const std::exception&) {
    }
    return 0;
}
