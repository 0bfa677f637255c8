// The one check of texts that go as they are into a URL, an HTTP header or
// a request line: web addresses for the browser, the service's upgrade
// address and the probe URL, host names and session ids in request lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// A byte that cannot end a line or a field: not a space and not a control
// character (0x21 and above, except 0x7F).
bool IsTokenByte(char c);
// Every byte of `text` is a token byte (so is every byte of "").
bool IsToken(std::string_view text);
// `text` without the bytes that are not token bytes.
std::string TokenBytesOf(std::string_view text);

enum class WebSchemes { kHttp, kHttpOrHttps };

// An http:// (or, when allowed, https://) address, the scheme in any case,
// with something after the scheme, of token bytes only and at most
// `maxLength` bytes long.
bool IsWebUrl(std::string_view url, WebSchemes schemes = WebSchemes::kHttpOrHttps,
              std::size_t maxLength = std::string_view::npos);

}  // namespace orv
