#pragma once

#include <cstdint>
#include <istream>
#include <string>

// The secrets of the maker's levels 5 and 6: the password of each level and the key code its
// service key file must carry, each only as a salted hash ("vq4pack hash" writes them).
//
// They come from the settings file "vq4authority.cfg" beside the other configuration files, a
// save-stream container of text lines
//     <key> "<hash>"
// with the keys "level-5-password", "level-6-password", "level-5-keycode" and
// "level-6-keycode", and "window-calibration-password" for the front-window calibration
// below the maker's levels. Empty lines and lines starting with "#" are ignored, as are unknown
// keys. A level whose hash is missing can never be entered.
class AthMakerSecrets {
  public:
    static constexpr const char* kFileName = "vq4authority.cfg";

    AthMakerSecrets() = default;

    // Reads the settings file; a missing or damaged file gives no secrets. Never throws.
    static AthMakerSecrets Read(const std::string& path);
    // Reads the lines of an unpacked settings file.
    static AthMakerSecrets Parse(std::istream& lines);

    // The hash of level 5 or 6; empty for every other level or when none is configured.
    const std::string& PasswordHash(uint16_t level) const;
    const std::string& KeyCodeHash(uint16_t level) const;

    // The hash of the front-window calibration password; empty when none is configured.
    const std::string& WindowCalibrationHash() const { return windowCalibration_; }

    void SetPasswordHash(uint16_t level, const std::string& hash);
    void SetKeyCodeHash(uint16_t level, const std::string& hash);

  private:
    std::string password_[2];
    std::string keyCode_[2];
    std::string windowCalibration_;
};
