#include "app/InstanceCheck.h"

#include "events/Messages.h"
#include "platform/MessageRegistry.h"

namespace orv {
namespace {

constexpr InstanceMessage kTrayTap{UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown};

// Any process of the user may write to the socket: only the tray tap gets
// through, never a message that would make the client act (a reset, a
// low battery).
void ShowRunningCopy(const InstanceMessage& message) {
  if (message.message != kTrayTap.message || message.wParam != kTrayTap.wParam ||
      message.lParam != kTrayTap.lParam) {
    return;
  }
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle main = registry.FindWindow(kMainWindowClass);
  if (main != 0) registry.SendMessage(main, message.message, message.wParam, message.lParam);
}

}  // namespace

Result ClaimSingleInstance(std::unique_ptr<SingleInstance>& instance,
                           const std::string& runtimeDirectory) {
  if (runtimeDirectory.empty()) return E_FAIL;
  return SingleInstance::Claim(runtimeDirectory, kInstanceName, kTrayTap, ShowRunningCopy,
                               instance);
}

}  // namespace orv
