// The texts of the account, filter and RSS procedures' messages.
#pragma once

#include <QString>

#include "app/AccountEditing.h"
#include "app/FilterEditing.h"
#include "app/RssEditing.h"
#include "ui/StringTable.h"

namespace orv {

StringId AccountText(AccountMessage message);
StringId FilterText(FilterMessage message);
StringId RssText(RssMessage message);

}  // namespace orv
