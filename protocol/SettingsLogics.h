// The settings family: the sync settings, the sender filters and the error
// report (categories 3, 4 and 11).
// Its operation classes and the table that gives them to the factory.
#pragma once

#include <span>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> SettingsLogics();

// Download of the service's sync settings.
class LogicFetchSyncConfig final : public LogicBase<EventFetchSyncConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: each value the answer carries replaces the stored one (the
  // local-only values stay), an account limit of 0 becomes 2, and
  // config.xml is saved.
  Result Handle(const Response& response) override;
};

// Upload of the edited sync settings.
class LogicUpdateSyncConfig final : public LogicBase<EventUpdateSyncConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the event's settings, the local-only values included, replace
  // the stored ones and config.xml is saved. Failure: nothing changes.
  Result Handle(const Response& response) override;
};

// Download of the sender filter list.
class LogicFetchFilter final : public LogicBase<EventFetchFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's filters replace the list and filter.xml is saved.
  Result Handle(const Response& response) override;
};

// Adding a sender address to the black or white list.
class LogicCreateFilter final : public LogicBase<EventCreateFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter, with the identity the service gave it, is appended
  // and filter.xml saved. The service answers 414 for an address it lists
  // already.
  Result Handle(const Response& response) override;
};

// Changing a sender filter.
class LogicUpdateFilter final : public LogicBase<EventUpdateFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter with the event's identity takes its values;
  // filter.xml and config.xml are saved.
  Result Handle(const Response& response) override;
};

// Removing a sender filter.
class LogicDeleteFilter final : public LogicBase<EventDeleteFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter leaves the list and filter.xml is saved.
  Result Handle(const Response& response) override;
};

// The error report: the client's log.txt, as it is at the moment it is
// read, with the user's description, uploaded to the service.
class LogicErrorReport final : public LogicBase<EventErrorReport> {
 public:
  using LogicBase::LogicBase;

 private:
  // The log travels as binary part 1; a missing or unreadable log gives an
  // empty part.
  Result Build(Request& request) override;
  // Logs and reports the result; nothing is stored.
  Result Handle(const Response& response) override;
};

}  // namespace orv
