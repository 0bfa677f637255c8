// The TLS settings of every connection the gateway makes: TLS 1.2 or
// later, the server's certificate checked against the system's store and,
// when the operator names one, a file of further CA certificates.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

#include "platform/ResultCodes.h"

namespace orv::service {

// E_FAIL with `error` set when `caFile` cannot be read.
Result MakeTlsContext(const std::string& caFile, std::unique_ptr<boost::asio::ssl::context>& out,
                      std::string& error);

}  // namespace orv::service
