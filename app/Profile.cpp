/*
 * Fills a ProfileRecord from the settings by position, so the order matters.
 */
#include "app/Profile.h"

namespace orv {

ProfileRecord ProfileOf(const SettingsData& data) {
  return ProfileRecord{data.platform, data.osVersion, data.clientVersion, "dopod",
                       "UTF-8",       "320*240",      data.partnerId};
}

}  // namespace orv
