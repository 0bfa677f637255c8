/*
 * Looks up area codes in a fixed city table and turns the user's choice into an update event, or
 * into null when the subscription would stay the same.
 */
#include "app/NewsFlashEditing.h"

#include <algorithm>

#include "events/Events.h"

namespace orv {

const std::array<std::string_view, kNewsFlashCityCount> kNewsFlashCityCodes = {
    "010", "021", "022", "023", "451", "431", "024", "311", "371", "531", "351", "471",
    "551", "025", "571", "731", "027", "791", "591", "028", "931", "951", "971", "029",
    "991", "891", "020", "771", "851", "871", "898", "852", "853", "886",
};

// "022" gives 2. An unknown code gives 0, the same as "010", so only IsNewsFlashCity tells the two
// apart.
std::size_t NewsFlashCityIndex(std::string_view code) {
  const auto found = std::find(kNewsFlashCityCodes.begin(), kNewsFlashCityCodes.end(), code);
  return found == kNewsFlashCityCodes.end()
             ? 0
             : static_cast<std::size_t>(found - kNewsFlashCityCodes.begin());
}

bool IsNewsFlashCity(std::string_view code) {
  return std::find(kNewsFlashCityCodes.begin(), kNewsFlashCityCodes.end(), code) !=
         kNewsFlashCityCodes.end();
}

std::unique_ptr<IEvent> ChangeNewsFlash(const NewsFlashSubscription& stored,
                                        const NewsFlashChoice& choice, WindowHandle window) {
  // Starting from a copy carries over the fields the choice does not cover.
  NewsFlashSubscription changed = stored;
  changed.weatherSubscribed = choice.weather;
  // With weather off the chosen code is ignored, so a different city alone does not cause an
  // update.
  if (choice.weather) changed.weatherCity = choice.cityCode;
  changed.newsSubscribed = choice.news;
  if (changed.weatherCity == stored.weatherCity &&
      changed.weatherSubscribed == stored.weatherSubscribed &&
      changed.newsSubscribed == stored.newsSubscribed) {
    return nullptr;
  }
  return std::make_unique<EventUpdateNewsFlash>(std::move(changed), window);
}

}  // namespace orv
