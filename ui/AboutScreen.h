// About: the product and version, the platform, the maker's lines; one
// soft key Back.
#pragma once

#include <QLabel>

#include "ui/Screen.h"

namespace orv {

class AboutScreen final : public Screen {
 public:
  explicit AboutScreen(const ScreenContext& context);
  QString AboutText() const { return text_->text(); }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result, MessageParam) override {}

 private:
  QLabel* text_;
};

// The product line and the version, "for Linux", then the maker's lines.
QString AboutLines(const std::string& version);

}  // namespace orv
