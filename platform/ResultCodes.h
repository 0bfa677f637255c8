// Every result code of the client in one place. Codes are 32-bit signed:
// 0 is success, small positive values come from the service's `errorcode`
// attribute, the 0xFAC0xxxx family is the client's own.
#pragma once

#include <cstdint>

namespace orv {

// A result code that the compiler does not let a caller ignore: every
// function returning it is nodiscard through its type. It converts to and
// from the 32-bit code, so constants, comparisons, switch labels and message
// parameters work as with the plain integer. A caller that drops a result on
// purpose writes `(void)` and says why.
class [[nodiscard]] Result {
 public:
  constexpr Result() = default;
  constexpr Result(std::int32_t code) : code_(code) {}
  constexpr operator std::int32_t() const { return code_; }

 private:
  std::int32_t code_ = 0;
};

constexpr Result ToResult(std::uint32_t bits) { return static_cast<Result>(bits); }

constexpr Result S_OK = 0;

// Codes the service sends in `errorcode`.
constexpr Result E_USER_EXISTS = 403;      // registration: the name is taken
constexpr Result E_UNKNOWN_USER = 404;     // login: no such user
constexpr Result E_WRONG_PASSWORD = 405;   // login: wrong password
constexpr Result E_USER_STATE = 406;       // the user's state forbids it
constexpr Result E_SESSION_INVALID = 407;  // the session id is not (or no longer) valid
constexpr Result E_ENTRY_EXISTS = 414;     // adding a filter address twice
constexpr Result E_RSS_LIMIT = 424;        // too many RSS subscriptions
constexpr Result E_ACCOUNT_STATE = 500;    // the account's state forbids it

// Platform-style codes.
constexpr Result E_FAIL = ToResult(0x80004005u);
constexpr Result E_OUTOFMEMORY = ToResult(0x8007000Eu);
constexpr Result WAIT_TIMEOUT_ERROR = 1460;  // a lock wait that timed out
constexpr Result E_INVALIDARG = ToResult(0x80070057u);
constexpr Result E_ACCESSDENIED = ToResult(0x80070005u);
// Another copy of the client holds the single-instance lock (the system's
// "already exists").
constexpr Result E_ALREADY_RUNNING = ToResult(0x800700B7u);

// Codes of the messaging store.
constexpr Result MAPI_W_ERRORS_RETURNED = 0x00040380;  // some requested properties are missing
constexpr Result MAPI_E_NO_SUPPORT = ToResult(0x80040102u);
constexpr Result MAPI_E_INVALID_ENTRYID = ToResult(0x80040107u);
constexpr Result MAPI_E_NOT_FOUND = ToResult(0x8004010Fu);
constexpr Result MAPI_E_END_OF_SESSION = ToResult(0x80040200u);  // the session was logged off
constexpr Result MAPI_E_DISK_ERROR = ToResult(0x80040116u);
constexpr Result MAPI_E_COMPUTED = ToResult(0x8004011Au);  // a property the store computes
constexpr Result MAPI_E_CORRUPT_DATA = ToResult(0x8004011Bu);
constexpr Result MAPI_E_INVALID_TYPE = ToResult(0x80040302u);
constexpr Result MAPI_E_TOO_BIG = ToResult(0x80040305u);
constexpr Result MAPI_E_COLLISION = ToResult(0x80040604u);
constexpr Result STG_E_MEDIUMFULL = ToResult(0x80030070u);  // the disk is full

// The client's own codes.
constexpr Result E_CREATE_ACCOUNT_TRANSPORT = ToResult(0xFAC00005u);
constexpr Result E_CANCEL_REFUSED = ToResult(0xFAC00007u);
constexpr Result E_STORE_LOOKUP = ToResult(0xFAC03102u);
constexpr Result E_STORE_OPEN = ToResult(0xFAC03103u);
constexpr Result E_WRONG_RESPONSE = ToResult(0xFAC03205u);
constexpr Result E_SOCKET_SEND = ToResult(0xFAC03206u);
constexpr Result E_SOCKET_RECV = ToResult(0xFAC03207u);
constexpr Result E_SOCKET_CONN = ToResult(0xFAC03208u);
constexpr Result E_RECV_TIMEOUT = ToResult(0xFAC03209u);

// Engine answers that are not failures of an operation.
constexpr Result ENGINE_STOP_REFUSED = 1;  // Stop while an event runs
constexpr Result ENGINE_BUSY = 64;         // Login while an event runs

}  // namespace orv
