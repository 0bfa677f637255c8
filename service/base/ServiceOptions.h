// Everything `serve` can be told: where the data lives, where to listen,
// the time limits and the size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "service/base/Endpoint.h"
#include "service/base/HttpLimits.h"
#include "service/base/PasswordHash.h"

namespace orv::service {

struct ServiceOptions {
  std::string dataDir;
  Endpoint listen{"127.0.0.1", 8080};
  Endpoint tunnel{"127.0.0.1", 8443};
  Endpoint proxy{"127.0.0.1", 8081};
  std::int64_t keepAliveMs = 60000;        // empty line on an idle tunnel
  std::int64_t sessionIdleMs = 3600000;    // a session unused this long expires
  std::int64_t ticketMaxAgeMs = 1800000;   // a verification ticket older than this is stale
  std::int64_t ticketMaxAheadMs = 300000;  // tolerated clock difference the other way
  std::int64_t purgeEveryMs = 5000;        // how often expired sessions are removed
  HttpLimits http;
  std::size_t maxConnections = 4096;  // per port: HTTP, tunnel and proxy each
  std::size_t maxPerPeer = 0;         // per port and peer address; 0: DefaultMaxPerPeer
  // What all requests together may hold: bodies, decoded parts, documents.
  std::size_t memoryBudget = 512 * 1024 * 1024;
  int passwordIterations = kDefaultPasswordIterations;
  IPasswordHasher* passwordHasher = nullptr;  // borrowed; null: PBKDF2
  bool logToStderr = true;
  // Under systemd with stderr to the journal: the journal keeps the log
  // (and rotates it) instead of DATA/service.log.
  bool logToJournal = false;
  std::size_t logMaxBytes = 64 * 1024 * 1024;  // then service.log becomes service.log.1
  // Each user's quotas: error reports within a day, mail waiting in the
  // outgoing queue at once.
  std::size_t maxReportsPerDay = 20;
  std::size_t maxReportBytesPerDay = 8 * 1024 * 1024;
  std::size_t maxQueuedMails = 100;
  std::size_t maxQueuedBytes = 64 * 1024 * 1024;
  // A sendmail-compatible program that takes mail for addresses outside
  // the service; empty: such mail waits in the outgoing queue.
  std::string sendmailPath;
  std::int64_t sendmailTimeoutMs = 60000;  // then the program is killed, the mail tried later
  // Whether the login answer announces what goes beyond the basic
  // protocol (`extensions`: Message-IDs of sent mail, the request limit,
  // the headers of mail and the types of attachments both ways).
  bool announceExtensions = true;
  // Whether the service collects its users' mailboxes (serve --collect).
  bool collect = false;
  std::int64_t pollMs = 300000;        // between POP3 rounds, and NOOPs without IDLE
  std::int64_t accountScanMs = 60000;  // the accounts read again, beside every announced change
  // A file of CA certificates that mail servers' certificates may also
  // chain to, beside the system's; empty: the system's only.
  std::string caFile;
};

}  // namespace orv::service
