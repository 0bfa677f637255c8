// The reset of the client, as the service's "DESTROY" or the user's reset
// command asks: the settings return to their defaults, the client's mail is
// deleted and the PIM backup folder removed. The program ends afterwards.
#pragma once

#include "app/IApplication.h"
#include "platform/ResultCodes.h"

namespace orv {

// Resets the settings record (traffic counters included) and saves
// statistic.xml, local.xml, config.xml and filter.xml in this order; then
// empties every folder of the client's mail account and deletes "PIMBackup"
// with its files. When the store cannot be opened the reset ends after the
// settings (the folder is kept) and that failure is returned.
Result ResetClient(IApplication& app);

}  // namespace orv
