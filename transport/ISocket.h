#pragma once

#include <string>

namespace orv {

// The TCP connection of one request/response exchange, with an I/O thread
// that sends the pieces given to Send and receives until told to stop.
class ISocket {
 public:
  virtual ~ISocket() = default;
  // Connects synchronously on the calling thread; ends with the observer's
  // OnConnected or OnError(E_SOCKET_CONN) on this thread. A host that is not
  // a dotted IPv4 text is resolved once and the address kept; it is resolved
  // again after a failed connection to the kept address.
  virtual void Connect(const std::string& host, int port) = 0;
  // Ends the connection and waits for the I/O thread to end, unless called
  // on the I/O thread itself (which then ends after its current callback).
  virtual void Close() = 0;
  // Ends the connection without waiting: the I/O thread wakes up and ends.
  // Safe from any thread, also while holding a lock the I/O thread takes.
  virtual void Shutdown() = 0;
  // Shutdown, and every later Connect (also one already past its start)
  // ends at once without a report. For the end of the session.
  virtual void Refuse() = 0;
  // The next failure the I/O thread meets is not reported (the caller is
  // closing the connection on purpose).
  virtual void SetQuietClose() = 0;
  virtual void StartReceiving() = 0;
  virtual void StopReceiving() = 0;
  // Queues one piece (at most 1024 bytes) for the I/O thread and starts the
  // thread if none runs. Ignored when not connected.
  virtual void Send(const void* data, int length) = 0;
  virtual void StopSending() = 0;
};

}  // namespace orv
