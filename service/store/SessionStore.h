// Sessions: a random id (128 bits, 32 hex digits) handed to the client at
// Login and Register and stored only as its SHA-256 digest, with the user
// and the time of last use. A session that has not been used for the idle
// time is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

class SessionStore {
 public:
  SessionStore(Database& db, std::int64_t idleMs) : db_(db), idleMs_(idleMs) {}
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // A new session for `user`; `id` receives the id for the client.
  Result Create(const std::string& user, std::string& id);
  // The user of a live session, which counts as used now. E_SESSION_INVALID
  // for an unknown or expired id (an expired one is removed).
  Result Resolve(const std::string& id, std::string& user);
  // Removes every expired session; `digests` receives their digests.
  Result PurgeExpired(std::vector<std::string>& digests);
  // Ends every session of `user` but the one with the digest `keepDigest`
  // (empty: all), and queues their digests for the tunnels to close.
  Result EndAllOf(const std::string& user, const std::string& keepDigest);
  // The digests EndAllOf queued since the last call, no longer queued after.
  Result TakeEnded(std::vector<std::string>& digests);

 private:
  Database& db_;
  const std::int64_t idleMs_;
};

}  // namespace orv::service
