#pragma once

// How the echo window and the status information list a configuration: the members of a layout
// section (dust rows only where the scanner has the feature, the vehicle rows of application
// 13), the switching row of each field couple, and every value made readable (units, scaled
// values, selection, switching and date texts). Texts are code page 1252 bytes.

#include <cstdint>
#include <functional>
#include <string>

#include "config/vq_cfg_config_layout.h"

class VqCfgVq4ConfigManager;

class VclVq4ConfigRows {
  public:
    using Parameter = VqCfgConfigLayout::Parameter;
    // A row to add: the parameter, the suffix of its label, the couple index of a switching row.
    using AddRow =
        std::function<void(const Parameter& parameter, const std::string& suffix, int couple)>;

    // What the status model tells of the scanner; the values stay when it cannot be asked.
    static void AskStatusModel(int32_t& couples, uint8_t& dustFts, uint8_t& dustRod);

    // dataSet: the data set every value is read from; labelSection: the section of the start and
    // switch labels of the switching texts. The manager must outlive this object.
    VclVq4ConfigRows(VqCfgVq4ConfigManager& manager, uint8_t dataSet, const char* labelSection,
                     int32_t couples, bool dustFts, bool dustRod);

    // The application code of the data set; 0 when it cannot be read.
    uint16_t ReadApplication() const;
    // The members of the section, then for application 13 those of section + ".M". False when
    // the section names a parameter that is no structure: nothing further is listed then.
    bool AddSectionRows(const std::string& section, uint16_t application, const AddRow& add) const;
    // The switching row of each couple that the layout has.
    void AddSwitchingRows(const AddRow& add) const;

    // The value column of a parameter's row; "???" when the data set does not deliver it.
    std::string ValueText(const Parameter& parameter, int couple) const;
    // The value column from path name, value text, couple index, the parameter and unit text.
    std::string FormatValue(const std::string& pathName, const std::string& value, int couple,
                            const Parameter& parameter, const std::string& unit) const;
    // What the switching word of couple k allows: start with it, and switch to which couples.
    std::string SwitchingText(const std::string& value, int couple) const;

  private:
    std::string DateText(const Parameter& parameter, const std::string& value) const;

    VqCfgVq4ConfigManager& manager_;
    uint8_t dataSet_;
    const char* labelSection_;
    int32_t couples_;
    bool dustFts_;
    bool dustRod_;
};
