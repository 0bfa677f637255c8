// What every request handler may use: the store, the log, the options and
// the password hashing. All outlive the handlers and are safe to use from
// any thread.
#pragma once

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
};

}  // namespace orv::service
