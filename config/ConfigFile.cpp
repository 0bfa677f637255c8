// config.xml: the user record, the mailbox accounts, the sync and system
// settings and the news flash. Passwords are stored encoded.
#include <array>

#include "config/PasswordCodec.h"
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/SettingsText.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

// BuildConfig and TakeConfig both walk this table, so an element name is spelled once and cannot
// differ between saving and loading. Changing a string here means values in existing files are no
// longer found. The size is part of the type: one row too many does not compile, while a size
// larger than the number of rows would leave empty entries at the end.
constexpr std::array<Field<SyncConfig>, 16> kSyncFields{{
    {"all_day", &SyncConfig::allDay},
    {"work_days", &SyncConfig::workingDays},
    {"start_time", &SyncConfig::startTime},
    {"end_time", &SyncConfig::endTime},
    {"download", &SyncConfig::download},
    {"push_type", &SyncConfig::pushType},
    {"filter_type", &SyncConfig::filterType},
    {"vaild_time", &SyncConfig::validTime},  // spelled so in every existing file
    {"clean_time", &SyncConfig::cleanTime},
    {"account_limit", &SyncConfig::accountLimit},
    {"bodymax", &SyncConfig::bodyMaximum},
    {"spacing", &SyncConfig::spacing},
    {"select_account", &SyncConfig::chooseAccountWhenSending},
    {"with_former", &SyncConfig::withFormer},
    {"save_sent", &SyncConfig::saveSent},
    {"user_verified", &SyncConfig::userVerified},
}};

// These SystemConfig members are stored under the element `custom`, not under one named after the
// struct. As with kSyncFields, a new setting needs one row here and a larger size, and is then
// both written and read.
constexpr std::array<Field<SystemConfig>, 23> kCustomFields{{
    {"alert_type", &SystemConfig::alertType},
    {"volume", &SystemConfig::volume},
    {"ring_file", &SystemConfig::ringFile},
    {"auto_login", &SystemConfig::autoLogin},
    {"autostart", &SystemConfig::autostart},
    {"ring_define", &SystemConfig::customRing},
    {"only_must_upgrade", &SystemConfig::onlyMandatoryUpgrades},
    {"first_login", &SystemConfig::firstLogin},
    {"config_synced", &SystemConfig::configSynced},
    {"iapid", &SystemConfig::accessPoint},
    {"connect_type", &SystemConfig::connectType},
    {"show_original", &SystemConfig::showOriginal},
    {"show_signature", &SystemConfig::showSignature},
    {"power_limit", &SystemConfig::powerLimit},
    {"power_percent", &SystemConfig::powerPercent},
    {"noop_interval", &SystemConfig::noopInterval},
    {"signature", &SystemConfig::signature},
    {"contacts_sync", &SystemConfig::contactsSync},
    {"contacts_clash", &SystemConfig::contactsClash},
    {"calendar_sync", &SystemConfig::calendarSync},
    {"calendar_clash", &SystemConfig::calendarClash},
    {"task_sync", &SystemConfig::taskSync},
    {"task_clash", &SystemConfig::taskClash},
}};

// Values go in as child elements with kOmit, which pairs with ReadUser: the reader leaves a member
// alone when its child is absent.
void WriteUser(XMLElement& root, const UserRecord& user) {
  XMLElement& element = *root.InsertNewChildElement("user");
  AppendTextElement(&element, "username", user.userName, EmptyText::kOmit);
  // An empty password encodes to an empty text, so it is treated like any other empty value here.
  // A password of 4 bytes becomes 8 characters, the last two of them padding.
  AppendTextElement(&element, "pwd", EncodePassword(user.password), EmptyText::kOmit);
  AppendTextElement(&element, "server", user.server, EmptyText::kOmit);
  AppendTextElement(&element, "port", std::to_string(user.port), EmptyText::kOmit);
  AppendTextElement(&element, "last_ip", user.lastIp, EmptyText::kOmit);
}

// Writes one end of an account's connection; `name` is "receive" or "send" and must match the name
// given to ReadServer. Attributes are set even for an empty server, so an empty name is read back
// as empty and not taken for a missing one.
void WriteServer(XMLElement& parent, const char* name, const std::string& server, std::int32_t port,
                 bool ssl) {
  XMLElement& element = *parent.InsertNewChildElement(name);
  element.SetAttribute("server", server.c_str());
  element.SetAttribute("port", port);
  element.SetAttribute("ssl", FlagText(ssl).c_str());
}

// The identity, type and default flag are attributes of `a`, the rest are child elements.
// ReadAccount looks for each value in the same place, so moving one from attribute to child needs
// a change in both methods.
void WriteAccount(XMLElement& list, const MailAccount& account) {
  // New children are appended at the end, so the file keeps the order of `data.accounts`, and the
  // loop in TakeConfig restores that order.
  XMLElement& element = *list.InsertNewChildElement("a");
  element.SetAttribute("id", account.identity.c_str());
  element.SetAttribute("type", account.type);
  element.SetAttribute("default", FlagText(account.isDefault).c_str());
  AppendTextElement(&element, "name", account.name, EmptyText::kOmit);
  AppendTextElement(&element, "display_name", account.displayName, EmptyText::kOmit);
  AppendTextElement(&element, "mailbox_id", std::to_string(account.mailboxId), EmptyText::kOmit);
  AppendTextElement(&element, "mailbox_type", std::to_string(account.mailboxType),
                    EmptyText::kOmit);
  AppendTextElement(&element, "address", account.address, EmptyText::kOmit);
  AppendTextElement(&element, "login", account.login, EmptyText::kOmit);
  AppendTextElement(&element, "pwd", EncodePassword(account.password), EmptyText::kOmit);
  WriteServer(element, "receive", account.receiveServer, account.receivePort, account.receiveSsl);
  WriteServer(element, "send", account.sendServer, account.sendPort, account.sendSsl);
  AppendTextElement(&element, "status", std::to_string(account.status), EmptyText::kOmit);
}

// Everything here is an attribute and is written even when empty. ReadNewsFlash therefore
// overwrites all five values from a file made by this method.
void WriteNewsFlash(XMLElement& root, const NewsFlashSubscription& news) {
  XMLElement& element = *root.InsertNewChildElement("NewsFlash");
  XMLElement& weather = *element.InsertNewChildElement("weather");
  weather.SetAttribute("identity", news.weatherIdentity.c_str());
  weather.SetAttribute("subidentity", news.weatherCity.c_str());
  weather.SetAttribute("subscribed", FlagText(news.weatherSubscribed).c_str());
  XMLElement& hot = *element.InsertNewChildElement("news");
  hot.SetAttribute("identity", news.newsIdentity.c_str());
  hot.SetAttribute("subscribed", FlagText(news.newsSubscribed).c_str());
}

// Every node belongs to `document`, so the references used here stay valid while it lives and
// nothing has to be freed. The element names under the root are the ones TakeConfig searches for.
void BuildConfig(tinyxml2::XMLDocument& document, const SettingsData& data) {
  XMLElement& root = *document.NewElement("config");
  document.InsertEndChild(&root);
  WriteUser(root, data.user);
  // The list element is written even when there are no accounts. TakeConfig relies on this: an
  // empty list clears the accounts, while a missing one keeps them.
  XMLElement& accounts = *root.InsertNewChildElement("account");
  for (const MailAccount& account : data.accounts) WriteAccount(accounts, account);
  // The form given here has to be the one TakeConfig passes to ReadFields, or the values would be
  // looked for in the wrong place.
  WriteFields<SyncConfig>(*root.InsertNewChildElement("sync"), data.sync, kSyncFields,
                          FieldForm::kText);
  WriteNewsFlash(root, data.newsFlash);
  WriteFields<SystemConfig>(*root.InsertNewChildElement("custom"), data.system, kCustomFields,
                            FieldForm::kText);
  root.InsertNewChildElement("rss");  // kept for older readers; always empty
}

// Sets `out` from the text of child `name` when that child exists.
void ReadChildText(const XMLElement& parent, const char* name, std::string& out) {
  // A missing child keeps what the caller put into `out`: the current value for the user record,
  // the default of a new MailAccount for an account.
  if (const XMLElement* child = parent.FirstChildElement(name)) out = ElementText(child);
}

void ReadChildNumber(const XMLElement& parent, const char* name, std::int32_t& out) {
  // GetText gives null for an element without text, so this depends on ParseInt32 accepting null.
  // Only a missing element keeps the old number.
  if (const XMLElement* child = parent.FirstChildElement(name)) out = ParseInt32(child->GetText());
}

// Serves the user record and the accounts alike, since both store the password under `pwd`. The
// text goes through DecodePassword, which skips stray line breaks.
void ReadChildPassword(const XMLElement& parent, std::string& out) {
  if (const XMLElement* child = parent.FirstChildElement("pwd")) {
    out = DecodePassword(ElementText(child));
  }
}

// Changes only the members whose child exists. TakeConfig passes a copy of the current record, so
// a file without `port` keeps the port already in use.
void ReadUser(const XMLElement& element, UserRecord& user) {
  ReadChildText(element, "username", user.userName);
  ReadChildPassword(element, user.password);
  ReadChildText(element, "server", user.server);
  ReadChildNumber(element, "port", user.port);
  ReadChildText(element, "last_ip", user.lastIp);
}

// Each attribute is taken on its own. An element holding only port="993" sets the port and leaves
// the server and the ssl flag as they were; without the element all three stay.
void ReadServer(const XMLElement& parent, const char* name, std::string& server, std::int32_t& port,
                bool& ssl) {
  const XMLElement* element = parent.FirstChildElement(name);
  if (element == nullptr) return;
  if (const char* text = element->Attribute("server")) server = text;
  if (const char* text = element->Attribute("port")) port = ParseInt32(text);
  if (const char* text = element->Attribute("ssl")) ssl = ParseFlag(text);
}

// Starts from a new MailAccount and not from a loaded account with the same id, so values missing
// from the file get the struct's defaults and not earlier settings.
MailAccount ReadAccount(const XMLElement& element) {
  MailAccount account;
  const char* identity = element.Attribute("id");
  // Attribute returns null when the attribute is missing, and a std::string must not be assigned
  // from a null pointer.
  account.identity = identity != nullptr ? identity : "";
  account.type = ParseInt32(element.Attribute("type"));
  account.isDefault = ParseFlag(element.Attribute("default"));
  ReadChildText(element, "name", account.name);
  ReadChildText(element, "display_name", account.displayName);
  ReadChildNumber(element, "mailbox_id", account.mailboxId);
  ReadChildNumber(element, "mailbox_type", account.mailboxType);
  ReadChildText(element, "address", account.address);
  ReadChildText(element, "login", account.login);
  ReadChildPassword(element, account.password);
  ReadServer(element, "receive", account.receiveServer, account.receivePort, account.receiveSsl);
  ReadServer(element, "send", account.sendServer, account.sendPort, account.sendSsl);
  ReadChildNumber(element, "status", account.status);
  return account;
}

// Treats `weather` and `news` separately: if one is missing, its values stay while the other is
// still read.
void ReadNewsFlash(const XMLElement& element, NewsFlashSubscription& news) {
  if (const XMLElement* weather = element.FirstChildElement("weather")) {
    if (const char* text = weather->Attribute("identity")) news.weatherIdentity = text;
    if (const char* text = weather->Attribute("subidentity")) news.weatherCity = text;
    if (const char* text = weather->Attribute("subscribed"))
      news.weatherSubscribed = ParseFlag(text);
  }
  if (const XMLElement* hot = element.FirstChildElement("news")) {
    if (const char* text = hot->Attribute("identity")) news.newsIdentity = text;
    if (const char* text = hot->Attribute("subscribed")) news.newsSubscribed = ParseFlag(text);
  }
}

// Takes the values of `root` into copies first and hands them over only
// when everything was read, so a failure leaves the record as it was.
void TakeConfig(const XMLElement& root, SettingsData& data) {
  // The copies start from the current values because the readers skip whatever the file lacks.
  // Reading can throw when memory runs out, and WithoutThrowing in LoadConfig catches that before
  // `data` has been touched.
  UserRecord user = data.user;
  const XMLElement* list = root.FirstChildElement("account");
  // Unlike the other copies this one starts empty, because the stored list replaces the accounts
  // as a whole and is not merged with them.
  std::vector<MailAccount> accounts;
  SyncConfig sync = data.sync;
  NewsFlashSubscription news = data.newsFlash;
  SystemConfig system = data.system;
  if (const XMLElement* element = root.FirstChildElement("user")) ReadUser(*element, user);
  if (list != nullptr) {
    // Only children named `a` are visited. Identities are not compared, so two entries with the
    // same id give two accounts.
    for (const XMLElement* a = list->FirstChildElement("a"); a; a = a->NextSiblingElement("a")) {
      accounts.push_back(ReadAccount(*a));
    }
  }
  if (const XMLElement* element = root.FirstChildElement("sync")) {
    ReadFields<SyncConfig>(*element, sync, kSyncFields, FieldForm::kText);
  }
  if (const XMLElement* element = root.FirstChildElement("NewsFlash"))
    ReadNewsFlash(*element, news);
  if (const XMLElement* element = root.FirstChildElement("custom")) {
    ReadFields<SystemConfig>(*element, system, kCustomFields, FieldForm::kText);
  }
  data.user = std::move(user);
  // With `<account/>` in the file `list` is set and `accounts` is empty, so all accounts are
  // removed. With no such element `list` is null and the accounts stay.
  if (list != nullptr) data.accounts = std::move(accounts);
  data.sync = sync;
  data.newsFlash = std::move(news);
  data.system = std::move(system);
}

}  // namespace

// Builds the whole text in memory and touches no file. It reads `data` throughout, so the caller
// must keep it from changing until this returns.
std::string ConfigText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  BuildConfig(document, data);
  return PrintDocument(document);
}

Result SaveConfig(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kConfig}).Write();
}

// When the document cannot be read, this returns false before TakeConfig runs, so `data` keeps its
// values. The root is dereferenced unchecked, which relies on ReadSettingsDocument succeeding only
// when there is one; its name is not compared here.
bool LoadConfig(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kConfigFile, document)) return false;
    TakeConfig(*document.RootElement(), data);
    return true;
  });
}

}  // namespace orv
