/*
 * Builds the rows of a form as child widgets at fixed coordinates in a page's body, with no layout
 * object, so the caller picks each y and keeps rows from overlapping. The body is the Qt parent
 * and deletes the widgets; the returned pointers are borrowed. A drop-down list filled by
 * AddChoices keeps each stored value as item data, and ChosenValue and Choose work on that data
 * instead of on positions or texts.
 */
#include "ui/FormRows.h"

#include "ui/Theme.h"

namespace orv {

namespace {
QLabel* AddLabel(QWidget* body, const QString& text, int y, const FormColumns& columns) {
  auto* caption = new QLabel(text, body);
  // The caption fills the gap up to the field column: with the default columns 8 and 84 it is 76
  // pixels wide.
  caption->setGeometry(columns.labelX, y, columns.fieldX - columns.labelX, kFormRowHeight);
  return caption;
}
}  // namespace

QLabel* AddHeading(QWidget* body, const QString& text) {
  auto* title = new QLabel(text, body);
  title->setFont(theme::HeadingFont());
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, 8, theme::kWindowWidth, 26);
  return title;
}

QLineEdit* AddTextField(QWidget* body, const QString& label, int y, const char* name, int maxLength,
                        bool secret, const FormColumns& columns) {
  AddLabel(body, label, y, columns);
  auto* field = new QLineEdit(body);
  field->setObjectName(name);
  field->setGeometry(columns.fieldX, y, columns.fieldWidth, kFormRowHeight);
  field->setMaxLength(maxLength);
  if (secret) field->setEchoMode(QLineEdit::Password);
  return field;
}

QComboBox* AddChoice(QWidget* body, const QString& label, int y, const char* name,
                     const FormColumns& columns) {
  AddLabel(body, label, y, columns);
  auto* choice = new QComboBox(body);
  choice->setObjectName(name);
  choice->setGeometry(columns.fieldX, y, columns.fieldWidth, kFormRowHeight);
  return choice;
}

namespace form {

QLabel* AddHeading(QWidget* body, StringId heading) {
  QLabel* title = orv::AddHeading(body, Text(heading));
  // Moved up from y 8 and still 26 pixels high, the title ends at 32, six pixels above kFirstRow.
  title->move(0, 6);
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

// With nothing selected the current data is an invalid QVariant and toInt gives 0, the same as for
// an entry that stores 0.
std::int32_t ChosenValue(const QComboBox* list) { return list->currentData().toInt(); }

bool Choose(QComboBox* list, std::int32_t value) {
  // Of several entries with the same value the first is found; -1 means there is none.
  const int index = list->findData(value);
  if (index < 0) return false;
  list->setCurrentIndex(index);
  return true;
}

}  // namespace form
}  // namespace orv
