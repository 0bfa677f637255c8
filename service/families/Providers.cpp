#include "service/families/Providers.h"

namespace orv::service {
namespace {

constexpr MailProvider kProviders[] = {
    {1, "163.com", "pop.163.com", 995, true, "smtp.163.com", 465, true, kPop3},
    {2, "126.com", "pop.126.com", 995, true, "smtp.126.com", 465, true, kPop3},
    {3, "qq.com", "pop.qq.com", 995, true, "smtp.qq.com", 465, true, kPop3},
    {4, "sina.com", "pop.sina.com", 995, true, "smtp.sina.com", 465, true, kPop3},
    {5, "sohu.com", "pop3.sohu.com", 995, true, "smtp.sohu.com", 465, true, kPop3},
    {6, "139.com", "pop.139.com", 995, true, "smtp.139.com", 465, true, kPop3},
    {7, "gmail.com", "imap.gmail.com", 993, true, "smtp.gmail.com", 465, true, kImap},
    {8, "outlook.com", "outlook.office365.com", 993, true, "smtp.office365.com", 587, false, kImap},
    {9, "yahoo.com", "imap.mail.yahoo.com", 993, true, "smtp.mail.yahoo.com", 465, true, kImap},
};

}  // namespace

std::span<const MailProvider> MailProviders() { return kProviders; }

const MailProvider* FindProvider(int id) {
  for (const MailProvider& provider : kProviders) {
    if (provider.id == id) return &provider;
  }
  return nullptr;
}

const MailProvider* FindProviderForAddress(std::string_view address) {
  const std::string domain = DomainOf(address);
  for (const MailProvider& provider : kProviders) {
    if (domain == provider.domain) return &provider;
  }
  return nullptr;
}

void UseProviderServers(const MailProvider& provider, MailboxAccount& account) {
  account.receive = provider.receive;
  account.receivePort = provider.receivePort;
  account.receiveSsl = provider.receiveSsl;
  account.send = provider.send;
  account.sendPort = provider.sendPort;
  account.sendSsl = provider.sendSsl;
  account.protocol = provider.protocol;
}

}  // namespace orv::service
