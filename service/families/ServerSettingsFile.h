// The operator's file of mail providers (DATA/servers.conf; the service
// ships service/servers.conf as its examples and default): one provider a
// line, "ID DOMAIN imap|pop3 RECEIVE PORT ssl|plain SEND PORT ssl|plain",
// "#" starting a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/families/Providers.h"

namespace orv::service {

// Reads every provider of `text`. False, with `error` naming the first
// wrong line, when a line is not a provider with valid host names, ports
// from 1 to 65535, a domain and an identity from 1 to 9999 used once.
[[nodiscard]] bool ParseServerSettings(std::string_view text, std::vector<MailProvider>& out,
                                       std::string& error);

}  // namespace orv::service
