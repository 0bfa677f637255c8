#include "service/net/MxmlEndpoint.h"

#include <new>

#include "service/base/ServiceCodes.h"
#include "service/families/MxmlEnvelope.h"
#include "service/families/Routes.h"
#include "service/net/HttpReply.h"
#include "service/net/SessionCheck.h"
#include "transport/Container.h"
#include "transport/StreamBuffer.h"

namespace orv::service {
namespace {

constexpr int kBodyBlock = 2048;

// Parses the body with the client's own container reader, which bounds the
// part count and sizes. False with `fault` set when it is not a container.
bool ParseBody(const std::string& body, Response& container, std::string& fault) {
  StreamBuffer reader(kBodyBlock);
  if (reader.Write(body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) {
    fault = "container: out of memory";
    return false;
  }
  if (readContainer(reader, container) == S_OK) return true;
  if (body.size() < 2 || body[0] != 'S' || body[1] != 'M') {
    fault = "container: body does not start with \"SM\"";
  } else {
    fault = "container: unreadable SM container (part sizes, compression or document)";
  }
  return false;
}

// Finds and runs the handler; the result is the errorcode to answer.
Result Dispatch(ServiceContext& context, const HttpRequest& request, MxmlCall& call,
                MxmlReply& reply) {
  const Route* route = FindRoute(call.type, call.operation);
  if (route == nullptr) {
    context.log.Fault(call.peer, "mxml: unknown operation '" + Excerpt(call.operation) +
                                     "' of type '" + Excerpt(call.type) + "'");
    return kErrorBadRequest;
  }
  if (route->access == Access::kSession) {
    const Result session = Authenticate(context, request, call);
    if (session != S_OK) return session;
  }
  return route->handler(context, call, reply);
}

}  // namespace

std::string MxmlEndpoint::Answer(const HttpRequest& request, const std::string& peer) {
  try {
    return AnswerContainer(request, peer);
  } catch (const std::bad_alloc&) {
    context_.log.Fault(peer, "internal: out of memory");
    return HttpError(500);
  }
}

std::string MxmlEndpoint::AnswerContainer(const HttpRequest& request, const std::string& peer) {
  Response container;
  std::string fault;
  if (!ParseBody(request.body, container, fault)) {
    context_.log.Fault(peer, fault);
    return HttpError(400);
  }
  MxmlCall call;
  call.peer = peer;
  call.parts = &container.parts;
  MxmlReply reply;
  Result code = kErrorBadRequest;
  if (ReadEnvelope(container.document, call, fault)) {
    code = Dispatch(context_, request, call, reply);
  } else {
    context_.log.Fault(peer, fault);
  }
  std::string body;
  if (code >= 0) {
    reply.SetErrorCode(code);
    if (reply.Serialise(body) == S_OK) return HttpOk(body);
  }
  context_.log.Fault(peer, "internal: cannot answer '" + Excerpt(call.operation) + "' (result " +
                               std::to_string(code) + ")");
  return HttpError(500);
}

}  // namespace orv::service
