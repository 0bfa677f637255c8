// Answers one service request whose HTTP head and body have been read:
// parses the SM container, checks the `mxml` envelope, finds the route,
// checks the session where the route needs one, runs the handler and
// writes the response container. A request that breaks the protocol gives
// one fault line in the log and an error answer; none of them throws.
#pragma once

#include <string>

#include "service/families/ServiceContext.h"
#include "service/net/HttpRequest.h"

namespace orv::service {

class MxmlEndpoint {
 public:
  explicit MxmlEndpoint(ServiceContext& context) : context_(context) {}
  MxmlEndpoint(const MxmlEndpoint&) = delete;
  MxmlEndpoint& operator=(const MxmlEndpoint&) = delete;

  // The complete HTTP response for `request` from `peer`. Safe to call
  // from several threads at once.
  std::string Answer(const HttpRequest& request, const std::string& peer);

 private:
  std::string AnswerContainer(const HttpRequest& request, const std::string& peer);

  ServiceContext& context_;
};

}  // namespace orv::service
