// The tables of the operation families beside the session's: mailbox
// accounts, sync settings, sender filters, error reports, the RSS catalogue
// with its subscriptions, the news-flash subscriptions, the users' mail and
// their contacts, appointments and tasks.
#pragma once

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

// Creates the tables that are missing (and the custom RSS category "1").
Result CreateFamilySchema(Database& db);

}  // namespace orv::service
