#include "service/gateway/MailboxSession.h"

namespace orv::service {

TlsMode TlsModeOf(const MailboxAccount& account) {
  if (!account.receiveSsl) return TlsMode::kOptionalStartTls;
  const int plainPort = account.protocol == kImap ? 143 : 110;
  return account.receivePort == plainPort ? TlsMode::kRequireStartTls : TlsMode::kImplicit;
}

}  // namespace orv::service
