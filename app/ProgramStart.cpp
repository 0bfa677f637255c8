/*
 * Wraps the program's run between set-up and release: signals, log, lock, run, then lock and log
 * in reverse.
 */
#include "app/ProgramStart.h"

#include <memory>

#include "app/InstanceCheck.h"
#include "platform/LogSink.h"
#include "platform/StopSignals.h"

namespace orv {

int RunAsOnlyCopy(const std::string& programDirectory, const ProgramSay& say,
                  const std::function<int()>& run) {
  // Threads inherit the signal mask, so this must precede the first one.
  StopSignalThread::BlockInProgram();
  FileLogSink log(programDirectory);
  ILogSink* replaced = SetLogSink(&log);
  int code = 0;
  std::unique_ptr<SingleInstance> instance;
  const Result claimed = ClaimSingleInstance(instance);
  if (claimed == E_ALREADY_RUNNING) {
    say("another copy of the client runs for this user");
    code = -1;
  } else if (claimed != S_OK) {
    say("the single-instance lock could not be taken in the runtime directory (" +
        std::to_string(claimed) + ")");
    code = 1;
  } else {
    code = run();
  }
  instance.reset();
  // The sink is a local object, so the earlier one must be back before it is destroyed.
  SetLogSink(replaced);
  return code;
}

}  // namespace orv
