// Fake operations: they label their requests, record what the engine asks of
// them, and report like the real ones (ReportResult to the screen; the login,
// registration and keep-alive results to the engine).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "events/IEventReporter.h"
#include "events/ILogicFactory.h"

namespace orv::test {

// A readable name for an event: its kind, plus what tells events of one kind
// apart ("FetchNewEmail:m1", "FetchMailConfig:a@b").
std::string Label(const IEvent& event);

// What the fake operations were asked, in order: "build X", "answer X code",
// "failure X code". Shared by every operation of one engine.
class LogicJournal {
 public:
  using Action = std::function<void(IEventReporter&, const IEvent&)>;

  void Add(const std::string& entry);
  std::vector<std::string> Entries();
  // Entries that begin with this text.
  std::vector<std::string> EntriesStartingWith(const std::string& prefix);

  // Requests of events with this label cannot be built.
  void FailBuildOf(const std::string& label);
  bool BuildFails(const std::string& label);
  // Runs inside HandleResponse of events with this label.
  void OnAnswer(const std::string& label, Action action);
  Action ActionFor(const std::string& label);

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
  std::set<std::string> failingBuilds_;
  std::map<std::string, Action> actions_;
};

class FakeLogicFactory final : public ILogicFactory {
 public:
  FakeLogicFactory(IEventReporter& reporter, LogicJournal& journal)
      : reporter_(reporter), journal_(journal) {}
  std::unique_ptr<ILogic> CreateLogic(IEvent& event) override;

 private:
  IEventReporter& reporter_;
  LogicJournal& journal_;
};

}  // namespace orv::test
