// The users' news-flash subscriptions: the weather report for one city
// (its telephone area code) and the hot news.
#pragma once

#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct NewsFlashChoice {
  std::string city = "010";
  bool weather = true;
  bool news = true;
};

// 1 to 8 digits.
bool ValidCityCode(std::string_view code);

class NewsFlashStore {
 public:
  explicit NewsFlashStore(Database& db) : db_(db) {}
  NewsFlashStore(const NewsFlashStore&) = delete;
  NewsFlashStore& operator=(const NewsFlashStore&) = delete;

  // A user who never chose has the defaults.
  Result Get(const std::string& user, NewsFlashChoice& out);
  Result Put(const std::string& user, const NewsFlashChoice& choice);

 private:
  Database& db_;
};

}  // namespace orv::service
