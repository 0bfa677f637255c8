// What every request handler may use: the store, the log, the options and
// the password hashing. All outlive the handlers and are safe to use from
// any thread.
#pragma once

#include "service/PasswordHash.h"
#include "service/ServiceLog.h"
#include "service/ServiceOptions.h"
#include "service/Store.h"

namespace orv::service {

struct ServiceContext {
  Store& store;
  ServiceLog& log;
  const ServiceOptions& options;
  IPasswordHasher& passwords = Pbkdf2Hasher();
};

}  // namespace orv::service
