#include "service/net/ServiceHead.h"

#include <charconv>

#include "service/base/ServiceLog.h"

namespace orv::service {
namespace {

constexpr std::string_view kResource = "/mxml.groovy";

bool Fail(HttpFailure& failure, int status, std::string what) {
  failure.status = status;
  failure.what = std::move(what);
  return false;
}

bool ReadLength(const HttpRequest& request, const HttpLimits& limits, std::size_t& length,
                HttpFailure& failure) {
  const std::size_t count = request.Count("content-length");
  if (count == 0) return Fail(failure, 411, "http: request without Content-Length");
  if (count > 1) return Fail(failure, 400, "http: more than one Content-Length");
  const std::string& text = *request.Find("content-length");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) {
    return Fail(failure, 400, "http: Content-Length '" + Excerpt(text) + "' is not a number");
  }
  if (ec == std::errc::result_out_of_range || value > limits.maxBodyBytes) {
    return Fail(failure, 413,
                "http: Content-Length " + Excerpt(text) + " exceeds the limit of " +
                    std::to_string(limits.maxBodyBytes) + " bytes");
  }
  length = static_cast<std::size_t>(value);
  return true;
}

}  // namespace

bool IsServiceTarget(std::string_view target) {
  if (target == kResource) return true;
  constexpr std::string_view kScheme = "http://";
  if (target.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view rest = target.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  return slash != 0 && slash != std::string_view::npos && rest.substr(slash) == kResource;
}

bool CheckServiceHead(const HttpRequest& request, const HttpLimits& limits, std::size_t& bodyLength,
                      HttpFailure& failure) {
  if (request.method != "POST") {
    return Fail(failure, 405, "http: method " + Excerpt(request.method) + " is not POST");
  }
  if (!IsServiceTarget(request.target)) {
    // The query is left out of the log: it may carry a session id.
    const std::string_view path =
        std::string_view(request.target).substr(0, request.target.find('?'));
    return Fail(failure, 404, "http: unknown resource '" + Excerpt(path) + "'");
  }
  if (request.Find("host") == nullptr) return Fail(failure, 400, "http: request without Host");
  if (request.Find("transfer-encoding") != nullptr) {
    return Fail(failure, 501, "http: Transfer-Encoding is not supported");
  }
  return ReadLength(request, limits, bodyLength, failure);
}

}  // namespace orv::service
