// The pieces the settings screens are laid out from: the heading, a label,
// a drop-down list whose entries carry their stored values, a check box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/StringTable.h"

namespace orv::form {

constexpr int kLabelX = 8;
constexpr int kRowHeight = 24;
constexpr int kRowStep = 30;
// The first row below the heading.
constexpr int kFirstRow = 38;

// An entry of a drop-down list: its text and the value it stores.
using Choice = std::pair<StringId, std::int32_t>;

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

}  // namespace orv::form
