// The battery's charge, from the kernel's power-supply class.
#pragma once

#include <string>

namespace orv {

inline constexpr char kPowerSupplyDirectory[] = "/sys/class/power_supply/";

// The capacity (0..100 percent) of the first entry of `directory` (in name
// order) whose type is "Battery" and that powers the machine: an entry with
// scope "Device" (a wireless mouse or keyboard) or with present 0 is passed
// over. False when there is no such battery or its capacity cannot be read.
// `directory` ends in "/".
[[nodiscard]] bool ReadBatteryPercent(const std::string& directory, int& percent);

}  // namespace orv
