/*
 * Builds a client context in a local and moves it to `out` only once the certificates have loaded,
 * so a failure leaves `out` as it was and puts the reason in `error`.
 */
#include "service/gateway/TlsContext.h"

namespace orv::service {

Result MakeTlsContext(const std::string& caFile, std::unique_ptr<boost::asio::ssl::context>& out,
                      std::string& error) {
  auto context = std::make_unique<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
  boost::system::error_code failed;
  context->set_options(
      boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
          boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
          boost::asio::ssl::context::no_tlsv1_1,
      failed);
  context->set_default_verify_paths(failed);
  if (failed) {
    error = "cannot read the system's CA certificates: " + failed.message();
    return E_FAIL;
  }
  if (!caFile.empty()) {
    // Adds to the system's certificates loaded above instead of replacing them.
    context->load_verify_file(caFile, failed);
    if (failed) {
      error = "cannot read the CA file " + caFile + ": " + failed.message();
      return E_FAIL;
    }
  }
  // Without peer verification a client handshake would go on with a certificate that fails the
  // check.
  context->set_verify_mode(boost::asio::ssl::verify_peer);
  out = std::move(context);
  return S_OK;
}

}  // namespace orv::service
