#include "service/cli/PimCommand.h"

#include <filesystem>
#include <ostream>

#include "pim/ICalendarItem.h"
#include "pim/VCardContact.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Time.h"
#include "protocol/pim/CalendarText.h"
#include "protocol/pim/ContactText.h"
#include "service/base/ServiceCodes.h"
#include "service/cli/CommandSupport.h"

namespace orv::service {
namespace {

constexpr const char* kHelp =
    R"(Usage: orvantide-service pim list USER KIND --data DIR
       orvantide-service pim import USER KIND FILE --data DIR [--replace SID]
       orvantide-service pim export USER KIND FOLDER --data DIR

USER's contacts, appointments or tasks (KIND contacts, calendar or tasks).
Import takes a vCard 3.0 (contacts) or iCalendar 2.0 file as a new item, or
as the new text of item SID, whose version then grows; export writes every
item into FOLDER as SID.vcf or SID.ics.
)";

int KindOf(const std::string& word) {
  if (word == "contacts") return 0;
  if (word == "calendar") return 1;
  return word == "tasks" ? 2 : -1;
}

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb != "list" && verb != "import" && verb != "export") {
    return UsageError(console, "pim", "expected list, import or export");
  }
  if (const int user = CheckUserWord(console, "pim", args, 1); user != kExitOk) return user;
  if (args.positional.size() != (verb == "list" ? 3u : 4u)) {
    return UsageError(console, "pim",
                      verb == "list" ? "list takes USER KIND" : verb + " needs USER KIND FILE");
  }
  if (KindOf(args.positional[2]) < 0) {
    return UsageError(console, "pim", "KIND is contacts, calendar or tasks");
  }
  if (args.Value("replace") != nullptr && verb != "import") {
    return UsageError(console, "pim", "--replace belongs to import");
  }
  return kExitOk;
}

// The client's text of a local file; false when the file holds no item.
bool ClientText(int kind, const std::string& file, std::string& text) {
  if (kind == 0) {
    PimContact c;
    if (!VCardToPimContact(file, c)) return false;
    text = ContactToCardText(c);
  } else if (kind == 1) {
    PimAppointment a;
    if (!ICalendarToPimAppointment(file, a)) return false;
    text = AppointmentToCalendarText(a);
  } else {
    PimTask t;
    if (!ICalendarToPimTask(file, t)) return false;
    text = TaskToCalendarText(t);
  }
  return true;
}

// The local file of a client's text ("" when it does not read).
std::string LocalFile(int kind, const std::string& text, const std::string& uid) {
  const std::int64_t now = UnixMsFromFileTime(Clock().UtcNow()) / 1000;
  if (kind == 0) {
    PimContact c;
    return CardTextToContact(text, c) ? PimContactToVCard(c, "", uid) : std::string();
  }
  if (kind == 1) {
    PimAppointment a;
    return CalendarTextToAppointment(text, a) ? PimAppointmentToICalendar(a, "", uid, now)
                                              : std::string();
  }
  PimTask t;
  return CalendarTextToTask(text, t) ? PimTaskToICalendar(t, "", uid, now) : std::string();
}

int List(Console& console, Store& store, const std::string& user, int kind) {
  std::vector<PimItemRow> rows;
  if (store.pimItems().List(user, kind, rows) != S_OK) return Failure(console, "cannot read items");
  for (const PimItemRow& row : rows) {
    console.out << row.sid << " version " << row.version << " " << row.text.size() << " bytes\n";
  }
  if (rows.empty()) console.out << user << " has no such items\n";
  return kExitOk;
}

int Import(Console& console, Store& store, const std::string& user, int kind,
           const ParsedArgs& args) {
  std::string file;
  if (!ReadWholeFile(args.positional[3], file)) {
    return Failure(console, "cannot read " + ShortText(args.positional[3]));
  }
  PimItemRow row;
  if (!ClientText(kind, file, row.text)) {
    return Failure(console, ShortText(args.positional[3]) + " holds no item of that kind");
  }
  if (const std::string* sid = args.Value("replace")) {
    int wrong = kExitUsage;
    if (!ParseIdWord(console, "pim", *sid, row.sid, wrong)) return wrong;
    const Result replaced = store.pimItems().Replace(user, kind, row);
    if (replaced == kErrorNoSuchEntry) return Failure(console, user + " has no item " + *sid);
    if (replaced != S_OK) return Failure(console, "cannot store the item");
    console.out << "item " << row.sid << " of " << user << " now version " << row.version << "\n";
    return kExitOk;
  }
  if (store.pimItems().Add(user, kind, row) != S_OK)
    return Failure(console, "cannot store the item");
  console.out << "item " << row.sid << " added for " << user << "\n";
  return kExitOk;
}

int Export(Console& console, Store& store, const std::string& user, int kind,
           const std::string& folder) {
  std::vector<PimItemRow> rows;
  if (store.pimItems().List(user, kind, rows) != S_OK) return Failure(console, "cannot read items");
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  int written = 0;
  for (const PimItemRow& row : rows) {
    const std::string uid = "orvantide-" + user + "-" + std::to_string(row.sid);
    const std::string local = LocalFile(kind, row.text, uid);
    if (local.empty()) continue;
    const std::string path = folder + "/" + std::to_string(row.sid) + (kind == 0 ? ".vcf" : ".ics");
    if (!ReplaceFileAtomically(path, local)) return Failure(console, "cannot write " + path);
    ++written;
  }
  console.out << written << " items of " << user << " written\n";
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& verb = args.positional[0];
  const std::string& user = args.positional[1];
  const int kind = KindOf(args.positional[2]);
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  if (verb == "list") return List(console, store, user, kind);
  if (verb == "import") return Import(console, store, user, kind, args);
  return Export(console, store, user, kind, args.positional[3]);
}

}  // namespace

int RunPim(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"pim", kHelp, {{"replace", true}}, &Check, &Run});
}

}  // namespace orv::service
