// The rows the screens' forms are made of: a centred heading and labelled
// fields, laid out in a page's body; and the pieces the settings screens
// are laid out from (namespace form): a label, a drop-down list whose
// entries carry their stored values, a check box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/StringTable.h"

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

namespace form {

constexpr int kLabelX = 8;
constexpr int kRowHeight = kFormRowHeight;
constexpr int kRowStep = 30;
// The first row below the heading.
constexpr int kFirstRow = 38;

// An entry of a drop-down list: its text and the value it stores.
using Choice = std::pair<StringId, std::int32_t>;

// The heading, two pixels higher than a form's, above the first row.
QLabel* AddHeading(QWidget* body, StringId heading);
QLabel* AddLabel(QWidget* body, StringId text, int x, int y, int width);
QComboBox* AddChoices(QWidget* body, const char* name, const std::vector<Choice>& choices, int x,
                      int y, int width);
QCheckBox* AddCheckBox(QWidget* body, const char* name, StringId text, int x, int y, int width);

// The stored value of the chosen entry.
std::int32_t ChosenValue(const QComboBox* list);
// Chooses the entry storing `value`; false (nothing chosen changes) when
// none does.
bool Choose(QComboBox* list, std::int32_t value);

}  // namespace form
}  // namespace orv
