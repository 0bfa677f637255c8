// The rows the screens' forms are made of: a centred heading and labelled
// fields, laid out in a page's body.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace orv {

// Where a form's labels and fields sit.
struct FormColumns {
  int labelX = 8;
  int fieldX = 84;
  int fieldWidth = 146;
};

constexpr int kFormRowHeight = 24;

// The heading at the top of `body`, centred.
QLabel* AddHeading(QWidget* body, const QString& text);
// A label at (labelX, y) and a text field beside it, found by `name`.
QLineEdit* AddTextField(QWidget* body, const QString& label, int y, const char* name, int maxLength,
                        bool secret = false, const FormColumns& columns = {});
// A label and a drop-down beside it.
QComboBox* AddChoice(QWidget* body, const QString& label, int y, const char* name,
                     const FormColumns& columns = {});

}  // namespace orv
