// The procedure of the news-flash screen, which a command line can run as
// well: the city table's area codes, the city a stored code preselects,
// and the change of the subscription (nothing when nothing changed).
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"

namespace orv {

// The area codes of the weather cities, in the table's order (the screen
// shows their names in the same order).
constexpr std::size_t kNewsFlashCityCount = 34;
extern const std::array<std::string_view, kNewsFlashCityCount> kNewsFlashCityCodes;

// The city whose code is `code`, or the first city when none matches.
std::size_t NewsFlashCityIndex(std::string_view code);
// Whether `code` is a city of the table.
bool IsNewsFlashCity(std::string_view code);

// What the user chose: weather on or off with its city's code, news on or
// off.
struct NewsFlashChoice {
  bool weather = false;
  std::string cityCode;
  bool news = false;
};

// A copy of `stored` with the choice: weather follows the choice and, when
// on, the weather city becomes the chosen code (off keeps the stored
// code); news follows the choice. Null when the city and both flags stay
// as they are; otherwise the update to post.
std::unique_ptr<IEvent> ChangeNewsFlash(const NewsFlashSubscription& stored,
                                        const NewsFlashChoice& choice, WindowHandle window);

}  // namespace orv
