// What every request handler may use: the store, the log and the options.
// All three outlive the handlers and are safe to use from any thread.
#pragma once

#include "service/ServiceLog.h"
#include "service/ServiceOptions.h"
#include "service/Store.h"

namespace orv::service {

struct ServiceContext {
  Store& store;
  ServiceLog& log;
  const ServiceOptions& options;
};

}  // namespace orv::service
