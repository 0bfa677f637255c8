// The rule of a user's sender filters: with the filter type "black list"
// mail from a listed sender is held back, with "white list" all mail but
// mail from a listed sender; type 0 filters nothing. An entry "@domain"
// stands for every address of the domain; addresses compare in any ASCII
// case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/FilterStore.h"
#include "service/store/Store.h"

namespace orv::service {

// The address of a From text in the client's form ("\"NAME\" <ADDRESS>"
// or a bare address), in lower case.
std::string SenderAddress(std::string_view from);

// Whether `entries` under `filterType` hold back mail from `sender`.
bool HoldsBack(int filterType, const std::vector<SenderFilterEntry>& entries,
               const std::string& sender);

// Reads the user's filter type and list and applies HoldsBack.
Result HeldByFilters(Store& store, const std::string& user, const std::string& sender, bool& held);

}  // namespace orv::service
