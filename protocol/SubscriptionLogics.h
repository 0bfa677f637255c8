// The subscription family: the RSS catalogue and the user's feeds, and the
// news-flash subscription (categories 12 and 15).
// Its operation classes and the table that gives them to the factory.
#pragma once

#include <span>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> SubscriptionLogics();

// Download of the RSS catalogue with the user's subscription marks.
class LogicFetchRss final : public LogicBase<EventFetchRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: a copy of the answer's `response` element, renamed `rss`,
  // becomes the catalogue (the default catalogue when there is none) and
  // rss.xml is saved. Failure: the catalogue is unchanged.
  Result Handle(const Response& response) override;
};

// Adding a feed of the user's own.
class LogicCreateRss final : public LogicBase<EventCreateRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the feed, with the identity the service gave it, joins the
  // custom category subscribed, and rss.xml is saved. The service answers
  // 424 when the user's subscription limit is reached.
  Result Handle(const Response& response) override;
};

// Sending the set of subscribed feeds.
class LogicUpdateRss final : public LogicBase<EventUpdateRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: exactly the event's feeds are marked subscribed in the
  // catalogue and rss.xml is saved. Failure: every mark stays.
  Result Handle(const Response& response) override;
};

// Download of the news-flash subscription.
class LogicFetchNewsFlash final : public LogicBase<EventFetchNewsFlash> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the weather (identity 1) and hot news (identity 2) values the
  // answer carries replace the stored ones; config.xml is saved.
  Result Handle(const Response& response) override;
};

// Change of the news-flash subscription.
class LogicUpdateNewsFlash final : public LogicBase<EventUpdateNewsFlash> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the event's subscription replaces the stored one and
  // config.xml is saved. Failure: nothing changes.
  Result Handle(const Response& response) override;
};

}  // namespace orv
