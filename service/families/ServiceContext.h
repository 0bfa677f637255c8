// What every request handler may use: the store, the log, the options, the
// password hashing with its own threads, and the throttles of the attempts
// that hash. All outlive the handlers and are safe to use from any thread.
#pragma once

#include "service/base/AttemptThrottle.h"
#include "service/base/HashPool.h"
#include "service/base/PasswordHash.h"
#include "service/base/ServiceLog.h"
#include "service/base/ServiceOptions.h"
#include "service/store/Store.h"

namespace orv::service {

struct ServiceContext {
  Store& store;
  ServiceLog& log;
  const ServiceOptions& options;
  IPasswordHasher& passwords = Pbkdf2Hasher();
  HashPool hashing{};
  AttemptThrottle loginsPerUser{kLoginsPerUser};
  AttemptThrottle loginsPerAddress{kLoginsPerAddress};
  AttemptThrottle registrationsPerAddress{kRegistrationsPerAddress};
};

}  // namespace orv::service
