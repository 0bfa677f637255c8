#include "service/families/PimFamily.h"

#include <map>
#include <string>
#include <vector>

#include "base/XmlElements.h"
#include "service/base/ServiceCodes.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Payload.h"

namespace orv::service {
namespace {

using tinyxml2::XMLElement;

// The errorcode of a "modify" the service did not take.
constexpr Result kPimConflict = 409;

struct PimFrame {
  int kind = 0;
  int rule = 0;
  const XMLElement* sync = nullptr;
};

Result ReadFrame(ServiceContext& context, const MxmlCall& call, PimFrame& frame) {
  const XMLElement* type = call.payload->FirstChildElement("pimtype");
  if (type == nullptr) return Breach(context, call, "pimtype");
  const std::string name = AttributeText(type, "value");
  if (name == "Contact") {
    frame.kind = 0;
  } else if (name == "Calendar") {
    frame.kind = 1;
  } else if (name == "Task") {
    frame.kind = 2;
  } else {
    return Refuse(context, call, call.user, "no PIM kind '" + name.substr(0, 32) + "'",
                  kErrorBadRequest);
  }
  frame.sync = type->FirstChildElement("synctype");
  if (frame.sync == nullptr) return Breach(context, call, "synctype");
  if (ReadNumberAttribute(frame.sync, "value", 0, 2, frame.rule) != AttributeRead::kRead) {
    return Refuse(context, call, call.user, "synctype is not 0, 1 or 2", kErrorBadRequest);
  }
  return S_OK;
}

XMLElement* Answer(MxmlReply& reply, const char* operation, const std::string& oid,
                   std::int64_t sid, const std::string& version, Result code) {
  XMLElement* pim = reply.AddElement("pim");
  pim->SetAttribute("operation", operation);
  pim->SetAttribute("oid", oid.c_str());
  pim->SetAttribute("sid", std::to_string(sid).c_str());
  pim->SetAttribute("version", version.c_str());
  pim->SetAttribute("errorcode", static_cast<int>(code));
  return pim;
}

Result PartText(ServiceContext& context, const MxmlCall& call, const XMLElement* pim,
                std::string& text) {
  std::int64_t index = 0;
  if (ReadNumberAttribute(pim, "index", 1, 65535, index) != AttributeRead::kRead) {
    return Breach(context, call, "pim index");
  }
  const PartRecord* part = FindPart(call, index);
  if (part == nullptr || !ReadPart(*part, text)) return Breach(context, call, "pim part");
  return S_OK;
}

Result Modify(ServiceContext& context, const MxmlCall& call, const PimFrame& frame,
              const XMLElement* pim, MxmlReply& reply) {
  const std::string oid = AttributeText(pim, "oid");
  const std::string version = AttributeText(pim, "version");
  std::int64_t sid = 0;
  PimItemRow row;
  if (!ParseIdentity(AttributeText(pim, "sid"), sid) ||
      context.store.pimItems().Get(call.user, frame.kind, sid, row) != S_OK) {
    Answer(reply, "modify", oid, sid, version, kErrorNoSuchEntry);
    return S_OK;
  }
  std::string text;
  if (const Result read = PartText(context, call, pim, text); read != S_OK) return read;
  const bool conflict = version != std::to_string(row.version);
  if (conflict && frame.rule != 1) {
    if (frame.rule == 2) {
      PimItemRow copy{0, 1, text};
      if (const Result added = context.store.pimItems().Add(call.user, frame.kind, copy);
          added != S_OK) {
        return added;
      }
    }
    Answer(reply, "modify", oid, sid, version, kPimConflict);
    return S_OK;
  }
  row.text = std::move(text);
  if (const Result replaced = context.store.pimItems().Replace(call.user, frame.kind, row);
      replaced != S_OK) {
    return replaced;
  }
  Answer(reply, "modify", oid, sid, std::to_string(row.version), S_OK);
  return S_OK;
}

}  // namespace

Result HandleUpdatePim(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  PimFrame frame;
  if (const Result read = ReadFrame(context, call, frame); read != S_OK) return read;
  int changes = 0;
  for (const XMLElement* pim = frame.sync->FirstChildElement("pim"); pim != nullptr;
       pim = pim->NextSiblingElement("pim")) {
    const std::string operation = AttributeText(pim, "operation");
    if (operation == "create") {
      PimItemRow row;
      if (const Result read = PartText(context, call, pim, row.text); read != S_OK) return read;
      if (const Result added = context.store.pimItems().Add(call.user, frame.kind, row);
          added != S_OK) {
        return added;
      }
      Answer(reply, "create", AttributeText(pim, "oid"), row.sid, "1", S_OK);
    } else if (operation == "modify") {
      if (const Result modified = Modify(context, call, frame, pim, reply); modified != S_OK) {
        return modified;
      }
    } else if (operation == "delete") {
      std::int64_t sid = 0;
      Result removed = kErrorNoSuchEntry;
      if (ParseIdentity(AttributeText(pim, "sid"), sid)) {
        removed = context.store.pimItems().Remove(call.user, frame.kind, sid);
        if (removed != S_OK && removed != kErrorNoSuchEntry) return removed;
      }
      XMLElement* answer = reply.AddElement("pim");
      answer->SetAttribute("operation", "delete");
      answer->SetAttribute("sid", AttributeText(pim, "sid").c_str());
      answer->SetAttribute("errorcode", static_cast<int>(removed));
    } else {
      return Refuse(context, call, call.user, "no PIM operation '" + operation.substr(0, 32) + "'",
                    kErrorBadRequest);
    }
    ++changes;
  }
  context.log.Info(CallName(call) + " " + call.user + ": " + std::to_string(changes) +
                   " PIM changes of kind " + std::to_string(frame.kind));
  return S_OK;
}

Result HandleFetchPim(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  PimFrame frame;
  if (const Result read = ReadFrame(context, call, frame); read != S_OK) return read;
  struct Listed {
    std::string version;
    bool modified = false;
  };
  std::map<std::int64_t, Listed> listed;
  for (const XMLElement* pim = frame.sync->FirstChildElement("pim"); pim != nullptr;
       pim = pim->NextSiblingElement("pim")) {
    std::int64_t sid = 0;
    if (!ParseIdentity(AttributeText(pim, "sid"), sid)) continue;  // none of ours
    listed[sid] = {AttributeText(pim, "version"), AttributeText(pim, "modified") == "1"};
  }
  std::vector<PimItemRow> rows;
  if (const Result read = context.store.pimItems().List(call.user, frame.kind, rows);
      read != S_OK) {
    return read;
  }
  for (PimItemRow& row : rows) {
    const char* operation = "create";
    if (const auto found = listed.find(row.sid); found != listed.end()) {
      if (found->second.version == std::to_string(row.version)) continue;
      operation = "modify";
      if (found->second.modified && frame.rule == 1) continue;
      if (found->second.modified && frame.rule == 2) operation = "create";
    }
    XMLElement* pim = reply.AddElement("pim");
    pim->SetAttribute("operation", operation);
    pim->SetAttribute("sid", std::to_string(row.sid).c_str());
    pim->SetAttribute("version", std::to_string(row.version).c_str());
    pim->SetAttribute("index", reply.AddPart(std::move(row.text)));
  }
  return S_OK;
}

}  // namespace orv::service
