// How the engine side reaches the user: synchronous questions to the main
// window and the attachment-download progress dialog.
#pragma once

#include <cstdint>

#include "platform/MessageRegistry.h"

namespace orv {

class IUIConnecter {
 public:
  virtual ~IUIConnecter() = default;
  // Sends `message` (wParam 0) to the main window and returns its answer;
  // 0 without sending when there is no main window.
  virtual MessageParam SendToMainWindow(std::uint32_t message, MessageParam lParam) = 0;
  virtual void StartProgress(std::uint32_t total, std::uint32_t done) = 0;
  virtual void SetProgress(std::uint32_t done) = 0;
  virtual void EndProgress(bool success) = 0;
};

}  // namespace orv
