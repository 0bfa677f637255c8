// The seven texts of the version check, from the settings record: the
// application's two-day check and the main window's upgrade check send the
// same.
#pragma once

#include "config/Settings.h"
#include "events/Events.h"

namespace orv {

// Platform, OS version and client version from the record, then "dopod",
// "UTF-8", "320*240" and the partner id. The caller holds the settings lock.
ProfileRecord ProfileOf(const SettingsData& data);

}  // namespace orv
