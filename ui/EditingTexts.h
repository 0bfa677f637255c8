// The texts of the account and filter procedures' messages.
#pragma once

#include <QString>

#include "app/AccountEditing.h"
#include "app/FilterEditing.h"
#include "ui/StringTable.h"

namespace orv {

StringId AccountText(AccountMessage message);
StringId FilterText(FilterMessage message);

}  // namespace orv
