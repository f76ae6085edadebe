// Conversion of protective-field blocks of the image (or of the echo) to and from contours.

#include "config/vq_cfg_services.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "contour/con_area.h"

namespace {

using Layout = VqCfgVQ4ConfigData::MemoryLayout;

// The top bit of a stored word carries the refcont flag, which leaves 15 bits for the distance.
constexpr uint16_t kRefcontBit = 0x8000;
constexpr uint32_t kRefcontThreshold = 32500;  // half the largest radius an area may hold

// Field 1, distance 2 is at 1024 + 1096 + 4 = 2124. The result indexes the buffer directly, as the
// image starts at address 0.
uint32_t DistanceAddress(uint16_t fieldNumber, uint32_t i) {
    return Layout::kFieldAreaStart + Layout::kFieldBlockSize * fieldNumber + 2 * i;
}

void CheckField(uint16_t fieldNumber, const ConArea& contour) {
    if (fieldNumber >= Layout::kFieldCount) {
        throw VqCfgVQ4ConfigData::EX_InvalidContour("invalid sf-number given");
    }
    // 529 words fill 1058 bytes and end right before the block's date word; a longer contour would
    // overwrite it.
    if (contour.GetDistanceCount() != Layout::kDistanceCount) {
        throw VqCfgVQ4ConfigData::EX_InvalidContour("number of elements in contour is not correct");
    }
}

}  // namespace

void VqCfgVQ4ConfigData::SFIterator::WriteField(uint16_t fieldNumber, ConArea& contour) {
    CheckField(fieldNumber, contour);
    if (!data_->HasBuffer()) throw EX_NoDataCreated();
    uint8_t* image = data_->GetBuffer();
    for (uint32_t i = 0; i < Layout::kDistanceCount; ++i) {
        const ConArea::Distance& d = contour.GetDistance(i);
        auto w = static_cast<uint16_t>(d.GetRoundedDistance());
        // A distance of 1500 with the flag becomes 0x85DC and is stored as 0xDC, 0x85.
        if (d.IsRefcont()) w |= kRefcontBit;
        const uint32_t a = DistanceAddress(fieldNumber, i);
        image[a] = static_cast<uint8_t>(w & 0xFF);
        image[a + 1] = static_cast<uint8_t>(w >> 8);
    }
    VqCfgServices::MarkFieldChanged(fieldNumber);
}

void VqCfgVQ4ConfigData::SFIterator::ReadField(uint16_t fieldNumber, ConArea& contour) {
    CheckField(fieldNumber, contour);
    if (!data_->HasBuffer()) throw EX_NoDataCreated();
    ReadFieldFrom(data_->GetBuffer(), fieldNumber, contour);
}

void VqCfgVQ4ConfigData::SFIterator::ReadFieldFrom(const uint8_t* image, uint16_t fieldNumber,
                                                   ConArea& contour) const {
    // Used when the lookup below fails; being under the threshold, it keeps flag decoding
    // possible.
    uint16_t maxPsf = 4000;
    try {
        VqCfgServices::GetEffectiveMaxPSFDistance(maxPsf);
    } catch (...) {
        // the value so far stays
    }
    const bool psf = fieldNumber % 2 == 0;

    // Each slot fresh on its grid angle, then its value from the image, in place.
    contour.ResetDistances();
    const uint8_t* word = image + DistanceAddress(fieldNumber, 0);
    // Flags are looked for in even-numbered fields only, and only if the largest distance stays
    // below the threshold. Otherwise a large word could be a real distance and is taken as it
    // stands.
    const bool refcontPossible = psf && maxPsf < kRefcontThreshold;
    for (auto d = contour.BeginDistances(); d != contour.EndDistances(); ++d, word += 2) {
        uint32_t w = static_cast<uint32_t>(word[0] | word[1] << 8);
        if (refcontPossible && w > kRefcontThreshold) {
            d->SetRefcont(true);
            // 0x85DC is 34268, above 32500, so the flag is set and 1500 remains.
            w &= 0x7FFF;
        }
        d->SetValue(w);
        d->SetFromDevice(true);
        // Tested after the flag is removed, so 0x8000 counts as zero too.
        if (w == 0) d->SetFadedOut(true);
    }
    contour.SetUnclipped(true);
    contour.InterpolateDistances();
    contour.SetUnclipped(false);
}

// Does nothing and reports no error; the field is not marked as changed either.
void VqCfgVQ4ConfigData::EchoSFIterator::WriteField(uint16_t, ConArea&) {}

void VqCfgVQ4ConfigData::EchoSFIterator::ReadField(uint16_t fieldNumber, ConArea& contour) {
    CheckField(fieldNumber, contour);
    // Asks whether an echo was received, not whether it is valid, so fields stay readable after
    // TakeOverEcho.
    if (!data_->IsEchoReceived() || !data_->GetEcho()) {
        throw EX_InvalidContour("no echo-data received");
    }
    ReadFieldFrom(data_->GetEcho(), fieldNumber, contour);
}
