// The news-flash screen: weather for a city of the table, and hot news.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui/Screen.h"

namespace orv {

class UINews final : public Screen {
 public:
  explicit UINews(const ScreenContext& context);

  void Initialize() override;
  QCheckBox* weather() { return weather_; }
  QComboBox* city() { return city_; }
  QCheckBox* news() { return news_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void EnableCity(bool on);
  void Submit();

  QCheckBox* weather_;
  QLabel* cityLabel_;
  QComboBox* city_;
  QCheckBox* news_;
};

}  // namespace orv
