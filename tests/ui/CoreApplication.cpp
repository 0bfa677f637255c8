/*
 * Starts and stops the core's engine and keeps the service state flags in step, clearing the old
 * stop reasons before a login.
 */
#include "tests/ui/CoreApplication.h"

namespace orv::test {

Result CoreApplication::StartService() {
  core_->state().Clear(ServiceState::kPausedByUser | ServiceState::kStoppedBySchedule);
  core_->engine().Login();
  return S_OK;
}

Result CoreApplication::StopService(bool byUser) {
  // A failed stop leaves the flags as they were.
  if (core_->engine().Stop() != S_OK) return E_FAIL;
  core_->state().Clear(ServiceState::kStartedOutsideWorkingTime | ServiceState::kWorking);
  core_->state().Set(byUser ? ServiceState::kPausedByUser : ServiceState::kStoppedBySchedule);
  return S_OK;
}

}  // namespace orv::test
