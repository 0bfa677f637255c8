/*
 * Turns a result code into text in three layers that call one another. FailureText finds the words
 * for a code and adds the code itself through ResultText, which writes decimal or hands over to
 * HexText. Nothing is kept between calls apart from constant tables.
 */
#include "headless/ResultText.h"

namespace orv {

// Takes the lowest four bits first and puts each digit in front of the earlier ones. The loop body
// runs once before the test, so zero gives "0x0", and there is no padding: 0x8022 stays four
// digits.
std::string HexText(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

std::string ResultText(Result code) {
  // Codes from 0 to 65535 read in decimal. A negative code goes to HexText, where the cast keeps
  // its bits, so it shows as eight digits.
  if (code >= 0 && code < 0x10000) return std::to_string(code);
  return HexText(static_cast<std::uint32_t>(code));
}

std::string FailureText(Result code) {
  static const struct {
    std::int32_t code;
    const char* words;
  } kWords[] = {
      {E_USER_EXISTS, "the user name is taken"},
      {E_UNKNOWN_USER, "the service knows no such user"},
      {E_WRONG_PASSWORD, "the password is wrong"},
      {E_USER_STATE, "the user's state does not allow it"},
      {E_SESSION_INVALID, "the session is no longer valid"},
      {E_ENTRY_EXISTS, "the entry exists already"},
      {E_RSS_LIMIT, "there are too many RSS subscriptions"},
      {E_ACCOUNT_STATE, "the account's state does not allow it"},
      {E_FAIL, "it failed"},
      {E_OUTOFMEMORY, "the memory ran out"},
      {WAIT_TIMEOUT_ERROR, "a wait timed out"},
      {E_INVALIDARG, "a value was invalid"},
      {E_ACCESSDENIED, "the access was denied"},
      {E_ALREADY_RUNNING, "another copy of the client runs"},
      {MAPI_E_NOT_FOUND, "it was not found"},
      {MAPI_E_END_OF_SESSION, "the mail store was closed"},
      {MAPI_E_DISK_ERROR, "a file of the mail store could not be read or written"},
      {MAPI_E_CORRUPT_DATA, "the data was damaged"},
      {MAPI_E_TOO_BIG, "it was too big"},
      {STG_E_MEDIUMFULL, "the disk is full"},
      {E_STORE_LOOKUP, "the mail store could not be found"},
      {E_STORE_OPEN, "the mail store could not be opened"},
      {E_WRONG_RESPONSE, "the service's answer could not be read"},
      {E_SOCKET_SEND, "sending to the service failed"},
      {E_SOCKET_RECV, "receiving from the service failed"},
      {E_SOCKET_CONN, "the service could not be reached"},
      {E_RECV_TIMEOUT, "the service did not answer in time"},
  };
  // These words stand when no row matches, so a code missing from the table still reads as a
  // failure with its number.
  const char* words = "it failed";
  for (const auto& row : kWords) {
    if (row.code == code) words = row.words;
  }
  return std::string(words) + " (" + ResultText(code) + ")";
}

}  // namespace orv
