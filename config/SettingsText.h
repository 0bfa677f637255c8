// The text of each settings file, printed from the record, as its save
// writes it. Internal to the settings files; may throw std::bad_alloc.
#pragma once

#include <string>

#include "config/Settings.h"

namespace orv {

std::string ConfigText(const SettingsData& data);
std::string FilterText(const SettingsData& data);
std::string FolderText(const SettingsData& data);
std::string LocalText(const SettingsData& data);
std::string StatisticText(const SettingsData& data);
std::string WaitListText(const SettingsData& data);

}  // namespace orv
