// The message a mail program hands to orvantide-sendmail, made ready for the
// client's Outbox: line ends as LF, Date and Message-ID added when missing,
// recipients that only the command line names added as Bcc (the client
// sends to To, Cc and Bcc).
#pragma once

#include <string>

#include "sendmail/SendmailOptions.h"

namespace orv {

// The largest message taken (as the store reads no larger message file).
constexpr std::size_t kMaxOutgoingMessageBytes = 64 * 1024 * 1024;

// Reads the message from the descriptor `fd`; unless `dotEndsMessage` is
// false a line with a single "." ends it (and nothing after it is read).
// kExitOk, or kExitDataErr with `error`.
int ReadOutgoingMessage(int fd, bool dotEndsMessage, std::string& message, std::string& error);

// Checks the addresses of the command line before anything is read:
// kExitOk, or kExitUsage (no recipients without -t, an argument that is not
// one plain address) with `error`.
int CheckSendmailAddresses(const SendmailOptions& options, std::string& error);

// Prepares `message` in place (after CheckSendmailAddresses). kExitOk, or
// kExitDataErr (no recipients in the message with -t, a NUL byte in its
// header) with `error`.
int PrepareOutgoingMessage(const SendmailOptions& options, std::string& message,
                           std::string& error);

}  // namespace orv
