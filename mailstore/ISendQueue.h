// How the send operation and the login tell the queue of mail to send that
// it should look at the Outbox again (SendQueue).
#pragma once

#include <string>

namespace orv {

class ISendQueue {
 public:
  virtual ~ISendQueue() = default;
  // A login succeeded: a new session; every mail of the Outbox that is due
  // is posted again, whatever was posted in the old one.
  virtual void LoggedIn() = 0;
  // The send of `entryId` (its entry-ID text) ended, sent or not: the queue
  // looks at the whole Outbox again.
  virtual void SendEnded(const std::string& entryId) = 0;
};

}  // namespace orv
