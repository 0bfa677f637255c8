// bench_pim [DIR]: the client's side of a PIM sync on the vdir tree below
// DIR (default: a new folder in /tmp), for 2500, 5000 and 10,000 contacts
// and as many appointments: the first upload (every item exported, its
// answer paired and backed up), an upload with nothing changed (every item
// compared with its backup), one with 100 changed items, and the download
// request (every pairing listed with its change flag). Prints seconds per
// step and the peak resident memory, so that the growth can be read off.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "pim/VdirPimStore.h"
#include "protocol/PimLogics.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullReporter final : public orv::IEventReporter {
 public:
  orv::Result PostEvent(std::unique_ptr<orv::IEvent>) override { return orv::S_OK; }
  orv::Result CancelEvent(const orv::IEvent*) override { return orv::S_OK; }
  void OnOperationResult(orv::Result) override {}
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

orv::PimItem Item(int kind, int i) {
  if (kind == 0) {
    orv::PimContact c;
    c.lastName = "Zhang" + std::to_string(i);
    c.firstName = "San";
    c.mobileTelephoneNumber = "138" + std::to_string(10000000 + i);
    c.email1Address = "user" + std::to_string(i) + "@example.cn";
    c.body = "met at the fair\r\nsecond line";
    return c;
  }
  orv::PimAppointment a;
  a.subject = "Meeting " + std::to_string(i);
  a.location = "Room " + std::to_string(i % 50);
  a.start = {2027, 1 + i % 12, 1 + i % 28, 9, 0, 0};
  a.end = {2027, 1 + i % 12, 1 + i % 28, 10, 0, 0};
  if (i % 5 == 0) {
    a.recurrence.type = orv::kRecursWeekly;
    a.recurrence.dayOfWeekMask = 2;
  }
  return a;
}

// Builds an upload and answers every element as the service would.
int Upload(orv::LogicContext& context, int kind, bool answer) {
  orv::EventUpdatePim event(kind, 1, false);
  orv::LogicUpdatePim logic(event, context);
  orv::Request request;
  if (logic.BuildRequest(request) != orv::S_OK) return -1;
  const tinyxml2::XMLElement* sync = request.document.RootElement()
                                         ->FirstChildElement("request")
                                         ->FirstChildElement("type")
                                         ->FirstChildElement("pimtype")
                                         ->FirstChildElement("synctype");
  std::string xml = "<mxml><response>";
  int count = 0;
  for (const auto* pim = sync->FirstChildElement("pim"); pim != nullptr;
       pim = pim->NextSiblingElement("pim"), ++count) {
    const std::string oid = pim->Attribute("oid") ? pim->Attribute("oid") : "";
    const std::string sid = pim->Attribute("sid") ? pim->Attribute("sid") : "s" + oid;
    xml += std::string("<pim operation=\"") + pim->Attribute("operation") + "\" oid=\"" + oid +
           "\" sid=\"" + sid + "\" version=\"2\" errorcode=\"0\"/>";
  }
  xml += "</response></mxml>";
  if (answer) {
    orv::Response response;
    response.document.Parse(xml.c_str());
    if (logic.HandleResponse(response) != orv::S_OK) return -1;
  }
  return count;
}

int Download(orv::LogicContext& context, int kind) {
  orv::EventFetchPim event(kind, 1);
  orv::LogicFetchPim logic(event, context);
  orv::Request request;
  return logic.BuildRequest(request) == orv::S_OK ? 0 : -1;
}

void Run(const std::string& root, int kind, int items) {
  const std::string dir =
      root + (kind == 0 ? "contacts-" : "calendar-") + std::to_string(items) + "/";
  std::filesystem::create_directories(dir);
  orv::VdirPimStore store(dir + "pim/", dir + "pim.db");
  if (store.Open() != orv::S_OK) return;
  std::vector<orv::PimOid> oids;
  auto started = Clock::now();
  for (int i = 0; i < items; ++i) {
    orv::PimOid oid = 0;
    if (store.CreateItem(Item(kind, i), oid) != orv::S_OK) return;
    oids.push_back(oid);
  }
  const double filled = Seconds(started);
  NullReporter reporter;
  orv::Settings settings;
  orv::LogicContext context{reporter, settings, nullptr, dir, nullptr};
  context.pimStore = &store;
  started = Clock::now();
  const int first = Upload(context, kind, true);
  const double firstSeconds = Seconds(started);
  started = Clock::now();
  const int unchanged = Upload(context, kind, true);
  const double unchangedSeconds = Seconds(started);
  for (int i = 0; i < 100; ++i) {
    orv::PimItem item = Item(kind, i);
    if (auto* c = std::get_if<orv::PimContact>(&item)) c->jobTitle = "changed";
    if (auto* a = std::get_if<orv::PimAppointment>(&item)) a->location = "changed";
    if (store.SaveItem(oids[static_cast<std::size_t>(i) * items / 100], item) != orv::S_OK) return;
  }
  started = Clock::now();
  const int changed = Upload(context, kind, true);
  const double changedSeconds = Seconds(started);
  started = Clock::now();
  Download(context, kind);
  const double downloadSeconds = Seconds(started);
  std::printf(
      "%-12s %6d items: files %.2f s, first upload %.2f s (%d sent), unchanged %.2f s (%d), "
      "100 changes %.2f s (%d), download request %.2f s, peak %ld KB\n",
      kind == 0 ? "contacts" : "appointments", items, filled, firstSeconds, first, unchangedSeconds,
      unchanged, changedSeconds, changed, downloadSeconds, PeakKb());
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : "";
  if (root.empty()) {
    char pattern[] = "/tmp/bench_pim.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    root = pattern;
  }
  if (root.back() != '/') root += '/';
  for (const int kind : {0, 1}) {
    for (const int items : {2500, 5000, 10000}) Run(root, kind, items);
  }
  return 0;
}
