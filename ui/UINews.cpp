#include "ui/UINews.h"

#include "app/NewsFlashEditing.h"
#include "ui/FormRows.h"

namespace orv {

namespace {
constexpr int kCityX = 60;
}  // namespace

UINews::UINews(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdCancel),
      weather_(form::AddCheckBox(&body(), "weather", IDS_NEWS_WEATHER, form::kLabelX,
                                 form::kFirstRow, 224)),
      cityLabel_(form::AddLabel(&body(), IDS_NEWS_CITY, 24, form::kFirstRow + form::kRowStep,
                                kCityX - 24)),
      city_(new QComboBox(&body())),
      news_(form::AddCheckBox(&body(), "news", IDS_NEWS_HOT, form::kLabelX,
                              form::kFirstRow + 2 * form::kRowStep, 224)) {
  form::AddHeading(&body(), IDS_PRODUCT_NAME);
  city_->setObjectName("city");
  city_->setGeometry(kCityX, form::kFirstRow + form::kRowStep, 170, form::kRowHeight);
  for (std::size_t i = 0; i < kNewsFlashCityCount; ++i) {
    city_->addItem(Text(StringId(IDS_CITY_FIRST + static_cast<int>(i))));
  }
  connect(weather_, &QCheckBox::toggled, this, [this](bool on) { EnableCity(on); });
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void UINews::Initialize() {
  Screen::Initialize();
  const NewsFlashSubscription stored = settings().Lock()->newsFlash;
  weather_->setChecked(stored.weatherSubscribed);
  city_->setCurrentIndex(static_cast<int>(NewsFlashCityIndex(stored.weatherCity)));
  news_->setChecked(stored.newsSubscribed);
  EnableCity(stored.weatherSubscribed);
}

void UINews::EnableCity(bool on) {
  cityLabel_->setEnabled(on);
  city_->setEnabled(on);
}

void UINews::OnCommand(int command) {
  if (command == kCmdCancel) {
    CloseScreen();
  } else if (command == kCmdOk) {
    Submit();
  }
}

void UINews::Submit() {
  const int index = std::max(city_->currentIndex(), 0);
  const NewsFlashChoice choice{weather_->isChecked(),
                               std::string(kNewsFlashCityCodes[static_cast<std::size_t>(index)]),
                               news_->isChecked()};
  std::unique_ptr<IEvent> event = ChangeNewsFlash(settings().Lock()->newsFlash, choice, window());
  if (event == nullptr) {
    CloseScreen();
    return;
  }
  PostWaiting(std::move(event), Text(IDS_WAIT_NEWS_FLASH));
}

void UINews::OnRequestDone(Result code, MessageParam) {
  TellOutcome(code, IDS_CHANGED, IDS_CHANGE_FAILED);
}

}  // namespace orv
