/*
 * Reads and writes a user's news-flash choice as one row of the newsflash table, holding the
 * database mutex for the whole call. Put stores the city as given; ValidCityCode is a separate
 * test for callers. Get changes its output only when the query succeeded.
 */
#include "service/store/NewsFlashStore.h"

#include <algorithm>
#include <cctype>

#include "service/store/Statement.h"

namespace orv::service {

bool ValidCityCode(std::string_view code) {
  return !code.empty() && code.size() <= 8 && std::all_of(code.begin(), code.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

Result NewsFlashStore::Get(const std::string& user, NewsFlashChoice& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT city, weather, news FROM newsflash WHERE user = ?1");
  select.Bind(1, user);
  // Holds the defaults until a row is read, so a user without one gets city "010", weather and
  // news, with S_OK.
  NewsFlashChoice choice;
  if (select.Step()) {
    choice.city = select.Text(0);
    choice.weather = select.Int(1) != 0;
    choice.news = select.Int(2) != 0;
  }
  if (select.Failed()) return E_FAIL;
  out = choice;
  return S_OK;
}

Result NewsFlashStore::Put(const std::string& user, const NewsFlashChoice& choice) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement put(
      db_, "INSERT OR REPLACE INTO newsflash(user, city, weather, news) VALUES(?1, ?2, ?3, ?4)");
  put.Bind(1, user)
      .Bind(2, choice.city)
      .Bind(3, std::int64_t{choice.weather ? 1 : 0})
      .Bind(4, std::int64_t{choice.news ? 1 : 0});
  return put.Run();
}

}  // namespace orv::service
