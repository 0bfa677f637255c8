// The handlers of the control commands (ControlCommands.h), each running
// the procedure its screen runs, with the same checks, told in lines.
#pragma once

#include "headless/ControlCommands.h"

namespace orv::control {

// ControlService.cpp: the service and the client as a whole.
Reply RunStatus(Context& context, const Arguments& arguments);
Reply RunCheckMail(Context& context, const Arguments& arguments);
Reply RunPause(Context& context, const Arguments& arguments);
Reply RunResume(Context& context, const Arguments& arguments);
Reply RunReset(Context& context, const Arguments& arguments);
Reply RunPublicMailboxes(Context& context, const Arguments& arguments);

// ControlSettings.cpp: the sync settings, the working time, the system
// settings.
Reply RunSync(Context& context, const Arguments& arguments);
Reply RunWorkingTime(Context& context, const Arguments& arguments);
Reply RunSystem(Context& context, const Arguments& arguments);

// ControlUser.cpp: the password and the statistics.
Reply RunPassword(Context& context, const Arguments& arguments);
Reply RunStats(Context& context, const Arguments& arguments);

// ControlAccount.cpp: the mailbox accounts (app/AccountEditing).
Reply RunAccount(Context& context, const Arguments& arguments);

// ControlFilter.cpp: the sender filter (app/FilterEditing).
Reply RunFilter(Context& context, const Arguments& arguments);

// ControlPim.cpp: contacts, calendar and tasks.
Reply RunPim(Context& context, const Arguments& arguments);

// ControlSubscriptions.cpp: the RSS subscriptions and the news flash.
Reply RunRss(Context& context, const Arguments& arguments);
Reply RunNewsFlash(Context& context, const Arguments& arguments);

}  // namespace orv::control
