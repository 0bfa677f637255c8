// The families against the in-process service with the client's own
// operations: each request is built by the client's operation for the
// event, posted with the user's session, and the answer handed back to the
// same operation, which updates a client settings record whose files live
// in the test's directory. So the service is tested on exactly what the
// client sends and reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ServiceFixture.h"
#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "protocol/LogicFactory.h"

namespace orv::service::test {

// Keeps what the operations post (the follow-up fetches) and report.
class KeptReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    posted.push_back(std::move(event));
    return S_OK;
  }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}

  std::vector<std::unique_ptr<IEvent>> posted;
};

class FamilyFixture : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    session_ = Register(kUser);
  }

  // Runs the event's operation once against the service; the result the
  // operation acted on (a transport failure gives its code).
  Result Run(IEvent& event) {
    LogicFactory factory(reporter_, client_, nullptr, dir_.path());
    factory.SetPimStore(pimStore_);
    factory.SetSmsMessages(smsMessages_);
    std::unique_ptr<ILogic> logic = factory.CreateLogic(event);
    EXPECT_NE(logic, nullptr) << event.category << "/" << event.operation;
    if (!logic) return E_FAIL;
    Request request;
    const Result built = logic->BuildRequest(request);
    if (built != S_OK) return built;
    Exchange exchange;
    Post(HttpPort(), request, session_, exchange);
    EXPECT_TRUE(exchange.parsed) << exchange.http.status;
    if (!exchange.parsed) return E_WRONG_RESPONSE;
    return logic->HandleResponse(exchange.response);
  }

  // The user's pending keywords (taken, as a Noop takes them).
  std::vector<std::string> Pending() {
    std::vector<std::string> keywords;
    EXPECT_EQ(service_->store().notices().TakePending(kUser, keywords), S_OK);
    return keywords;
  }

  Store& store() { return service_->store(); }

  static constexpr char kUser[] = "alice_01";
  Settings client_;
  KeptReporter reporter_;
  std::string session_;
  IPimStore* pimStore_ = nullptr;  // the client's item store, when a test has one
  // The client's SMS store for the SMS operations; null: none.
  IMessageService* smsMessages_ = nullptr;
};

}  // namespace orv::service::test
