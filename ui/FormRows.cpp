#include "ui/FormRows.h"

#include "ui/Theme.h"

namespace orv {

namespace {
QLabel* AddLabel(QWidget* body, const QString& text, int y, const FormColumns& columns) {
  auto* caption = new QLabel(text, body);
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

}  // namespace orv
