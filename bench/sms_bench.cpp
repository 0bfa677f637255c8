// bench_sms [DIR] [COUNT]: the SMS backup and restore of the client over a
// Maildir SMS store in a fresh directory below DIR (default: the current
// directory), for COUNT/4, COUNT/2 and COUNT messages (COUNT 10000), each
// size in a store of its own:
//   1. the first backup: the upload request of every message (read from
//      the store), the answer accepting all, sms.xml saved;
//   2. an unchanged backup: the request again, with nothing to send;
//   3. a restore into an empty store: the download request (every digest
//      of the store), the answer with every message written into its
//      folder and sms.xml saved.
// Prints the time of each step and the peak resident memory after each
// size, so that growth with the count shows.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/Settings.h"
#include "events/Events.h"
#include "events/IEventReporter.h"
#include "platform/LogSink.h"
#include "protocol/SmsLogics.h"
#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

class NoReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent>) override { return S_OK; }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Require(Result result, const char* step) {
  if (result == S_OK) return;
  std::fprintf(stderr, "%s failed: %d\n", step, static_cast<int>(result));
  std::exit(1);
}

// COUNT messages of about 70 bytes: received ones in the Inbox, every
// fourth sent to two numbers.
void Fill(IMessageService& service, int count) {
  SMSHelper helper(service, 0);
  Require(helper.OpenSmsStore(), "OpenSmsStore");
  std::vector<SmsRecord> received, sent;
  for (int n = 0; n < count; ++n) {
    const std::string number = "1380013" + std::to_string(1000 + n % 9000);
    const std::string text = "第" + std::to_string(n) + "条短信: 明天上午十点开会, 请准时参加。";
    if (n % 4 == 3) {
      sent.push_back({"Wed,1 Oct 2008 11:04:05 +0800", "", number + ",10086",
                      StoredSmsDigest("", text), text});
    } else {
      received.push_back(
          {"Wed,1 Oct 2008 11:04:05 +0800", number, "", StoredSmsDigest(number, text), text});
    }
  }
  Require(helper.RestoreFolder("in", received), "RestoreFolder in");
  Require(helper.RestoreFolder("sent", sent), "RestoreFolder sent");
}

// The `folder` elements of an upload request.
template <class Visit>
void ForEachFolder(const Request& upload, Visit&& visit) {
  const auto* type =
      upload.document.RootElement()->FirstChildElement("request")->FirstChildElement("type");
  for (const auto* folder = type->FirstChildElement("folder"); folder;
       folder = folder->NextSiblingElement("folder")) {
    visit(*folder);
  }
}

// An answer document: <mxml><response/></mxml>; returns `response`.
tinyxml2::XMLElement* StartAnswer(Response& response) {
  tinyxml2::XMLDocument& document = response.document;
  return document.InsertEndChild(document.NewElement("mxml"))
      ->InsertEndChild(document.NewElement("response"))
      ->ToElement();
}

// The service's answer to an upload: every message accepted.
std::unique_ptr<Response> AcceptAll(const Request& upload) {
  auto response = std::make_unique<Response>();
  tinyxml2::XMLElement* answer = StartAnswer(*response);
  ForEachFolder(upload, [&](const tinyxml2::XMLElement& folder) {
    for (const auto* sms = folder.FirstChildElement("sms"); sms;
         sms = sms->NextSiblingElement("sms")) {
      auto* accepted = answer->InsertNewChildElement("sms");
      accepted->SetAttribute("md5", sms->Attribute("md5"));
      accepted->SetAttribute("errorcode", 0);
    }
  });
  return response;
}

// The service's answer to a download: the uploaded folders as they came.
std::unique_ptr<Response> SendBack(const Request& upload) {
  auto response = std::make_unique<Response>();
  tinyxml2::XMLElement* answer = StartAnswer(*response);
  ForEachFolder(upload, [&](const tinyxml2::XMLElement& folder) {
    answer->InsertEndChild(folder.DeepClone(&response->document));
  });
  return response;
}

int CountSms(const Request& request) {
  int count = 0;
  ForEachFolder(request, [&](const tinyxml2::XMLElement& folder) {
    for (const auto* sms = folder.FirstChildElement("sms"); sms;
         sms = sms->NextSiblingElement("sms")) {
      ++count;
    }
  });
  return count;
}

void RunSize(const std::filesystem::path& dir, int count) {
  const std::string programDirectory = dir.string() + "/";
  MaildirMessageService service(programDirectory + "mail/");
  Require(EnsureSmsStore(service), "EnsureSmsStore");
  Fill(service, count);
  NoReporter reporter;
  Settings settings;
  LogicContext context{reporter, settings, nullptr, programDirectory, {}};
  context.smsMessages = &service;

  EventUpdateSMS backup;
  Request upload;
  auto start = Clock::now();
  {
    LogicUpdateSMS logic(backup, context);
    Require(logic.BuildRequest(upload), "first backup request");
    Require(logic.HandleResponse(*AcceptAll(upload)), "first backup answer");
  }
  const double first = Seconds(start);
  const int sentFirst = CountSms(upload);

  start = Clock::now();
  Request unchanged;
  {
    LogicUpdateSMS logic(backup, context);
    Require(logic.BuildRequest(unchanged), "unchanged backup request");
  }
  const double again = Seconds(start);

  const std::string emptyDirectory = programDirectory + "restore/";
  std::filesystem::create_directories(emptyDirectory);
  MaildirMessageService empty(emptyDirectory + "mail/");
  Require(EnsureSmsStore(empty), "EnsureSmsStore");
  LogicContext restoreContext{reporter, settings, nullptr, emptyDirectory, {}};
  restoreContext.smsMessages = &empty;
  EventFetchSMS restore;
  start = Clock::now();
  {
    LogicFetchSMS logic(restore, restoreContext);
    Request download;
    Require(logic.BuildRequest(download), "restore request");
    Require(logic.HandleResponse(*SendBack(upload)), "restore answer");
  }
  const double restored = Seconds(start);
  std::printf(
      "%6d messages: first backup %d sent in %.2f s (%.0f/s), unchanged backup %d sent in %.2f s, "
      "restore in %.2f s (%.0f/s); peak resident %ld KB\n",
      count, sentFirst, first, count / first, CountSms(unchanged), again, restored,
      count / restored, PeakKb());
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (count < 4) {
    std::fprintf(stderr, "usage: bench_sms [DIR] [COUNT >= 4]\n");
    return 2;
  }
  const fs::path dir = base / ("bench-sms-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  FileLogSink log(dir.string() + "/");
  SetLogSink(&log);
  for (const int size : {count / 4, count / 2, count}) {
    const fs::path sized = dir / std::to_string(size);
    fs::create_directories(sized);
    RunSize(sized, size);
  }
  SetLogSink(nullptr);
  fs::remove_all(dir);
  return 0;
}
