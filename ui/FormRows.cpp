#include "ui/FormRows.h"

#include "ui/Theme.h"

namespace orv::form {

QLabel* AddHeading(QWidget* body, StringId heading) {
  auto* title = new QLabel(Text(heading), body);
  title->setFont(theme::HeadingFont());
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, 6, theme::kWindowWidth, 26);
  return title;
}

QLabel* AddLabel(QWidget* body, StringId text, int x, int y, int width) {
  auto* label = new QLabel(Text(text), body);
  label->setGeometry(x, y, width, kRowHeight);
  return label;
}

QComboBox* AddChoices(QWidget* body, const char* name, const std::vector<Choice>& choices, int x,
                      int y, int width) {
  auto* list = new QComboBox(body);
  list->setObjectName(name);
  for (const auto& [text, value] : choices) list->addItem(Text(text), value);
  list->setGeometry(x, y, width, kRowHeight);
  return list;
}

QCheckBox* AddCheckBox(QWidget* body, const char* name, StringId text, int x, int y, int width) {
  auto* box = new QCheckBox(Text(text), body);
  box->setObjectName(name);
  box->setGeometry(x, y, width, kRowHeight);
  return box;
}

std::int32_t ChosenValue(const QComboBox* list) { return list->currentData().toInt(); }

bool Choose(QComboBox* list, std::int32_t value) {
  const int index = list->findData(value);
  if (index < 0) return false;
  list->setCurrentIndex(index);
  return true;
}

}  // namespace orv::form
