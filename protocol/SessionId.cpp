#include "protocol/SessionId.h"

#include "base/Log.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {

// The id travels back in a Cookie header line and in the tunnel's request
// line, so it may only hold the characters of a cookie value; anything else
// (a line break above all) would let the answer rewrite those lines.
bool IsCookieValue(const std::string& id) {
  for (const unsigned char c : id) {
    if (c < 0x21 || c > 0x7E || c == '"' || c == ',' || c == ';' || c == '\\') return false;
  }
  return true;
}

}  // namespace

bool StoreSessionId(Settings& settings, const tinyxml2::XMLDocument& response) {
  std::string id = ChildText(ResponsePayload(response), "sessionid");
  if (id.size() > kSessionIdMaxLength) {
    logNumber("sessionid过长，已截断，原长度", static_cast<long long>(id.size()));
    id.resize(kSessionIdMaxLength);
  }
  if (!IsCookieValue(id)) {
    logText("sessionid含有非法字符，已忽略");
    id.clear();
  }
  const bool usable = !id.empty();
  auto locked = settings.Lock();
  locked->sessionId = std::move(id);
  return usable;
}

}  // namespace orv
