#include "service/families/SettingsFamily.h"

#include <climits>
#include <string>
#include <vector>

#include "base/XmlElements.h"
#include "service/base/ServiceCodes.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Keywords.h"
#include "service/families/Payload.h"

namespace orv::service {
namespace {

using tinyxml2::XMLElement;

Result FilterRefused(ServiceContext& context, const MxmlCall& call, Result code,
                     const std::string& what) {
  if (code == E_ENTRY_EXISTS)
    return Refuse(context, call, call.user, "address listed already", code);
  if (code == kErrorNoSuchEntry) return Refuse(context, call, call.user, "no filter " + what, code);
  return code;
}

// The filter the element describes; 400 (with a log line) when it is no
// filter the service keeps.
Result ReadFilter(ServiceContext& context, const MxmlCall& call, const XMLElement* element,
                  SenderFilterEntry& filter) {
  filter.address = AttributeText(element, "address");
  if (ReadNumberAttribute(element, "type", INT_MIN, INT_MAX, filter.type) != AttributeRead::kRead ||
      !ValidFilter(filter.address, filter.type)) {
    return Refuse(context, call, call.user,
                  "not an address of 1 to 128 bytes without blanks, or a type other than 1 or 2",
                  kErrorBadRequest);
  }
  return S_OK;
}

Result FilterChanged(ServiceContext& context, const MxmlCall& call, const std::string& what) {
  context.log.Info(CallName(call) + " " + call.user + ": filter " + what);
  Announce(context, call.user, kFilterKeyword);
  return S_OK;
}

}  // namespace

Result HandleFetchConfiguration(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  SyncSettings settings;
  UserRecord user;
  Result read = context.store.syncSettings().Get(call.user, settings);
  if (read == S_OK) read = context.store.users().Find(call.user, user);
  if (read != S_OK) return read;
  XMLElement* element = reply.AddElement("configuration");
  for (const SyncSettingKey& key : SyncSettingKeys()) {
    element->SetAttribute(key.name, settings.*key.member);
  }
  element->SetAttribute("userverified", user.verified ? 1 : 0);
  return S_OK;
}

// Takes the values the user may choose; the account limit and the
// verification mark are the service's own and stay as they are.
Result HandleUpdateConfiguration(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const XMLElement* element = call.payload->FirstChildElement("configuration");
  if (element == nullptr) return Breach(context, call, "configuration");
  SyncSettings settings;
  const Result read = context.store.syncSettings().Get(call.user, settings);
  if (read != S_OK) return read;
  for (const SyncSettingKey& key : SyncSettingKeys()) {
    if (key.serviceOwned) continue;
    int value = 0;
    const AttributeRead taken = ReadNumberAttribute(element, key.name, key.min, key.max, value);
    if (taken == AttributeRead::kInvalid) {
      return Refuse(context, call, call.user,
                    std::string(key.name) + " is not " + SyncSettingRange(key), kErrorBadRequest);
    }
    if (taken == AttributeRead::kRead) settings.*key.member = value;
  }
  const Result stored = context.store.syncSettings().Put(call.user, settings);
  if (stored != S_OK) return stored;
  context.log.Info(CallName(call) + " " + call.user + ": sync settings changed");
  Announce(context, call.user, kConfigurationKeyword);
  return S_OK;
}

Result HandleFetchFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<SenderFilterEntry> filters;
  const Result listed = context.store.filters().List(call.user, filters);
  if (listed != S_OK) return listed;
  for (const SenderFilterEntry& filter : filters) {
    XMLElement* element = reply.AddElement("filter");
    element->SetAttribute("identity", std::to_string(filter.id).c_str());
    element->SetAttribute("address", filter.address.c_str());
    element->SetAttribute("type", filter.type);
  }
  return S_OK;
}

Result HandleCreateFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  const XMLElement* element = call.payload->FirstChildElement("filter");
  if (element == nullptr) return Breach(context, call, "filter");
  SenderFilterEntry filter;
  const Result read = ReadFilter(context, call, element, filter);
  if (read != S_OK) return read;
  const Result added = context.store.filters().Add(call.user, filter);
  if (added != S_OK) return FilterRefused(context, call, added, filter.address);
  reply.AddElement("identity")->SetAttribute("value", std::to_string(filter.id).c_str());
  return FilterChanged(context, call, std::to_string(filter.id) + " added");
}

Result HandleUpdateFilter(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const XMLElement* element = call.payload->FirstChildElement("filter");
  if (element == nullptr || element->Attribute("identity") == nullptr) {
    return Breach(context, call, "filter identity");
  }
  SenderFilterEntry filter;
  const std::string identity = AttributeText(element, "identity");
  if (!ParseIdentity(identity, filter.id)) {
    return FilterRefused(context, call, kErrorNoSuchEntry, "'" + Excerpt(identity) + "'");
  }
  const Result read = ReadFilter(context, call, element, filter);
  if (read != S_OK) return read;
  const Result replaced = context.store.filters().Replace(call.user, filter);
  if (replaced != S_OK) return FilterRefused(context, call, replaced, identity);
  return FilterChanged(context, call, identity + " changed");
}

Result HandleDeleteFilter(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  std::string identity;
  if (!ReadChildAttribute(call.payload, "identity", "value", identity)) {
    return Breach(context, call, "identity value");
  }
  std::int64_t id = 0;
  if (!ParseIdentity(identity, id)) {
    return FilterRefused(context, call, kErrorNoSuchEntry, "'" + Excerpt(identity) + "'");
  }
  const Result removed = context.store.filters().Remove(call.user, id);
  if (removed != S_OK) return FilterRefused(context, call, removed, identity);
  return FilterChanged(context, call, identity + " removed");
}

}  // namespace orv::service
