// fuzz_cardtext: arbitrary bytes as a contact or calendar text of the
// service, into the card reader and the readers of contacts, appointments
// and tasks. What each reads is written again, and the written text always
// reads (a value or name word of odd bytes may read back differently: the
// dialect writes words and plain values as they are).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/pim/CalendarText.h"
#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardWriter.h"
#include "protocol/pim/ContactText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto objects = orv::ReadCardText(input);
  if (!objects) return 0;
  // The same text as a contact, an appointment and a task; each item
  // written again reads.
  orv::PimContact contact;
  orv::PimAppointment appointment;
  orv::PimTask task;
  if (!orv::CardTextToContact(input, contact) ||
      !orv::CardTextToContact(orv::ContactToCardText(contact), contact) ||
      !orv::CalendarTextToAppointment(input, appointment) ||
      !orv::CalendarTextToAppointment(orv::AppointmentToCalendarText(appointment), appointment) ||
      !orv::CalendarTextToTask(input, task) ||
      !orv::CalendarTextToTask(orv::TaskToCalendarText(task), task)) {
    std::abort();
  }
  if (!orv::ReadCardText(orv::WriteCardText(*objects))) std::abort();
  return 0;
}
