/*
 * Turns events into labelled requests and records what the engine asks of each operation. The
 * factory makes a FakeLogic for one event, and the label computed at its construction serves as
 * the request's content, the journal text and the key for prepared build failures and answer
 * actions. Tests must therefore register those under exactly the string that Label returns. The
 * journal is shared between the test and the threads that run operations, so its methods take a
 * lock.
 */
#include "tests/unit/engine/FakeLogic.h"

#include <utility>

#include "events/Events.h"
#include "events/Report.h"

namespace orv::test {

namespace {

// A category and operation without an entry get a name made of their numbers: category 8 with
// operation 4 becomes "Event8/4". Tests compare against these strings, so adding an entry changes
// what they must expect.
std::string KindName(const IEvent& event) {
  static const std::map<std::pair<int, int>, std::string> names = {
      {{kCatSession, kOpLogin}, "Login"},
      {{kCatSession, kOpRegister}, "Register"},
      {{kCatSession, kOpNoop}, "Noop"},
      {{kCatSession, kOpProfile}, "Profile"},
      {{kCatMail, kOpList}, "ListEmail"},
      {{kCatMail, kOpCreate}, "SendEmail"},
      {{kCatAccount, kOpFetch}, "FetchAccount"},
      {{kCatFilter, kOpFetch}, "FetchFilter"},
      {{kCatFilter, kOpCreate}, "CreateFilter"},
      {{kCatFilter, kOpUpdate}, "UpdateFilter"},
      {{kCatPim, kOpFetch}, "FetchPim"},
      {{kCatPim, kOpUpdate}, "UpdatePim"},
      {{kCatMailConfig, kOpFetch}, "FetchMailConfig"},
  };
  const auto found = names.find({event.category, event.operation});
  if (found != names.end()) return found->second;
  return "Event" + std::to_string(event.category) + "/" + std::to_string(event.operation);
}

// Picks the events whose transport failure is only written to the journal and not passed to
// ReportResult: keep-alives and fetches of new mail.
bool EngineHandlesFailure(const IEvent& event) {
  return event.operation == kOpNoop || dynamic_cast<const EventFetchNewEmail*>(&event) != nullptr;
}

// Keeps the event, reporter and journal by reference, so all three must outlive it.
class FakeLogic final : public ILogic {
 public:
  FakeLogic(IEvent& event, IEventReporter& reporter, LogicJournal& journal)
      : event_(event), reporter_(reporter), journal_(journal), label_(Label(event)) {}

  void OnTransportError(Result code) override {
    journal_.Add("failure " + label_ + " " + std::to_string(code));
    if (!EngineHandlesFailure(event_)) ReportResult(event_, code);
  }

  Result BuildRequest(Request& request) override {
    journal_.Add("build " + label_);
    // The entry is added before this check, so a build that fails is still counted in the journal.
    if (journal_.BuildFails(label_)) return E_FAIL;
    request.operation = event_.operation;
    request.document.InsertEndChild(request.document.NewElement("label"))
        ->ToElement()
        ->SetText(label_.c_str());
    return S_OK;
  }

  Result HandleResponse(Response& response) override {
    const Result code = response.result;
    journal_.Add("answer " + label_ + " " + std::to_string(code));
    const bool session = event_.category == kCatSession;
    // Operation codes repeat across categories, so the category is checked too. Profile is also a
    // session operation, but its result does not go to the engine.
    if (session && (event_.operation == kOpLogin || event_.operation == kOpRegister ||
                    event_.operation == kOpNoop)) {
      reporter_.OnOperationResult(code);
    }
    // Runs after the engine has the result and before the screen gets it, so events posted by the
    // action are queued before a test sees the screen result. An empty Action tests false and is
    // skipped.
    if (const LogicJournal::Action action = journal_.ActionFor(label_)) action(reporter_, event_);
    ReportResult(event_, code);
    return code;
  }

 private:
  IEvent& event_;
  IEventReporter& reporter_;
  LogicJournal& journal_;
  std::string label_;
};

}  // namespace

std::string Label(const IEvent& event) {
  // A fetch of "m1" with rss set gives "FetchNewEmail:m1:rss".
  if (const auto* fetch = dynamic_cast<const EventFetchNewEmail*>(&event)) {
    return "FetchNewEmail:" + fetch->identity + (fetch->rss ? ":rss" : "");
  }
  if (const auto* config = dynamic_cast<const EventFetchMailConfig*>(&event)) {
    return "FetchMailConfig:" + config->address;
  }
  if (const auto* pim = dynamic_cast<const EventFetchPim*>(&event)) {
    return "FetchPim:" + std::to_string(pim->kind);
  }
  return KindName(event);
}

void LogicJournal::Add(const std::string& entry) {
  std::lock_guard<std::mutex> guard(mutex_);
  entries_.push_back(entry);
}

std::vector<std::string> LogicJournal::Entries() {
  std::lock_guard<std::mutex> guard(mutex_);
  return entries_;
}

// Works on the copy that Entries returns and takes no lock itself, because std::mutex must not be
// locked twice by one thread.
std::vector<std::string> LogicJournal::EntriesStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& entry : Entries()) {
    // Matches at position 0 only. A prefix ending in "m1" also finds "m10".
    if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
  }
  return found;
}

// The label stays in the set, so every later build of it fails as well.
void LogicJournal::FailBuildOf(const std::string& label) {
  std::lock_guard<std::mutex> guard(mutex_);
  failingBuilds_.insert(label);
}

bool LogicJournal::BuildFails(const std::string& label) {
  std::lock_guard<std::mutex> guard(mutex_);
  return failingBuilds_.count(label) != 0;
}

void LogicJournal::OnAnswer(const std::string& label, Action action) {
  std::lock_guard<std::mutex> guard(mutex_);
  actions_[label] = std::move(action);
}

// Returns a copy so that the caller runs the action with the mutex released; an action may then
// use the journal without a deadlock.
LogicJournal::Action LogicJournal::ActionFor(const std::string& label) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = actions_.find(label);
  return found != actions_.end() ? found->second : Action{};
}

std::unique_ptr<ILogic> FakeLogicFactory::CreateLogic(IEvent& event) {
  return std::make_unique<FakeLogic>(event, reporter_, journal_);
}

}  // namespace orv::test
