#include "service/gateway/MailIntake.h"

#include "service/base/ServiceTime.h"
#include "service/gateway/SenderFilter.h"
#include "service/mail/MailParser.h"

namespace orv::service {

Result TakeMail(Store& store, HeldMailStore& held, const std::string& user, std::string_view bytes,
                bool rss, const std::string& origin, const DeliveryRepeat& repeat, TakenMail& out) {
  out = TakenMail{};
  Mail mail;
  mail.rss = rss;
  if (!ParseDeliveredMail(bytes, mail)) return kErrorNotMail;
  if (mail.time.empty()) mail.time = MailTimeText(UtcNowMs() / 1000, 0);
  UserRecord record;
  Result result = store.users().Find(user, record);
  if (result != S_OK) return result;
  bool hold = false;
  // Feeds are subscriptions of the user's own; the filters judge senders.
  if (!rss) {
    result = HeldByFilters(store, user, SenderAddress(mail.from), hold);
    if (result != S_OK) return result;
  }
  if (hold) {
    HeldMail kept{0, mail.time, SenderAddress(mail.from), mail.subject, origin, std::string(bytes)};
    result = held.Hold(user, kept);
    out.held = true;
    out.identity = kept.id;
    return result;
  }
  result = repeat.key.empty()
               ? store.mails().Add(user, mail)
               : store.mails().Deliver(user, mail, repeat.key, repeat.windowMs, out.repeated);
  if (result != S_OK) return result;
  // A repeat is announced again: the run that stored it may have ended
  // before it could tell the client.
  out.identity = mail.identity;
  out.announced = store.notices().Notify(user, "MESSAGE") == S_OK;
  return S_OK;
}

}  // namespace orv::service
