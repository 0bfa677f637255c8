// Contacts as the service's vCard texts: the contact written as a card,
// a card read into a contact, and whether a contact changed since the card
// last agreed with the service.
#pragma once

#include <string>
#include <string_view>

#include "pim/PimRecords.h"

namespace orv {

// Every field of the contact as one card, every property written also when
// empty, in the reverse of the order they are added (X-ANNIVERSARY first).
std::string ContactToCardText(const PimContact& contact);

// Fills `contact` from the first card of `text`. False, with the contact
// unchanged, when the text holds no card or does not read. A field whose
// property is absent stays as it is.
[[nodiscard]] bool CardTextToContact(std::string_view text, PimContact& contact);

// Whether `contact` differs from what `backup` (the text last exchanged with
// the service) holds: the dates as written, the other fields as read.
bool ContactChangedSince(const PimContact& contact, std::string_view backup);

}  // namespace orv
