#include "ui/UIPIM.h"

#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {
namespace {

constexpr int kFieldX = 98;
constexpr int kFieldWidth = 134;
constexpr int kGroupStep = 82;
constexpr int kFieldStep = 26;

struct KindTexts {
  StringId group;
  StringId waiting;
  StringId noun;
  const char* directionField;
  const char* ruleField;
};

// By PimKind.
constexpr std::array<KindTexts, 3> kKindTexts{{
    {IDS_PIM_CONTACTS, IDS_PIM_WAIT_CONTACTS, IDS_PIM_CONTACTS_NOUN, "contactsDirection",
     "contactsRule"},
    {IDS_PIM_CALENDAR, IDS_PIM_WAIT_CALENDAR, IDS_PIM_CALENDAR_NOUN, "calendarDirection",
     "calendarRule"},
    {IDS_PIM_TASKS, IDS_PIM_WAIT_TASKS, IDS_PIM_TASKS_NOUN, "tasksDirection", "tasksRule"},
}};

const KindTexts& TextsOf(PimKind kind) { return kKindTexts[static_cast<std::size_t>(kind)]; }

// The run of the results the screen waits for; it outlives the screen, as
// results may come after it closed and a new one opened.
PimRun& CurrentRun() {
  static PimRun run;
  return run;
}

}  // namespace

UIPIM::UIPIM(const ScreenContext& context)
    : Screen(context, kCmdBack, kCmdBack), menu_(new QMenu(this)) {
  QWidget* body = &this->body();
  int y = 6;
  for (PimKind kind : kPimKinds) {
    const KindTexts& texts = TextsOf(kind);
    const auto index = static_cast<std::size_t>(kind);
    form::AddLabel(body, texts.group, form::kLabelX, y, 224)->setStyleSheet("font-weight: bold");
    form::AddLabel(body, IDS_PIM_DIRECTION, form::kLabelX, y + kFieldStep, kFieldX - form::kLabelX);
    directions_[index] =
        form::AddChoices(body, texts.directionField,
                         {{IDS_PIM_DOWNLOAD, 0}, {IDS_PIM_UPLOAD, 1}, {IDS_PIM_BOTH_WAYS, 2}},
                         kFieldX, y + kFieldStep, kFieldWidth);
    form::AddLabel(body, IDS_PIM_RULE, form::kLabelX, y + 2 * kFieldStep, kFieldX - form::kLabelX);
    rules_[index] = form::AddChoices(
        body, texts.ruleField,
        {{IDS_PIM_SERVICE_WINS, 0}, {IDS_PIM_CLIENT_WINS, 1}, {IDS_PIM_NEWER_WINS, 2}}, kFieldX,
        y + 2 * kFieldStep, kFieldWidth);
    y += kGroupStep;
  }
  const auto press = [this](int command) { PressCommand(command); };
  AddCommand(menu_, Text(IDS_PIM_SYNC_CONTACTS), kCmdSyncContacts, press);
  AddCommand(menu_, Text(IDS_PIM_SYNC_CALENDAR), kCmdSyncCalendar, press);
  AddCommand(menu_, Text(IDS_PIM_SYNC_TASKS), kCmdSyncTasks, press);
  AddCommand(menu_, Text(IDS_PIM_SYNC_ALL), kCmdPersonalInfo, press);
  AddCommand(menu_, Text(IDS_PIM_CHANGE_SETTINGS), kCmdModify, press);
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UIPIM::Initialize() {
  Screen::Initialize();
  const PimChoices choices = PimChoicesOf(settings().Lock()->system);
  for (PimKind kind : kPimKinds) {
    const auto index = static_cast<std::size_t>(kind);
    // A value out of range leaves the first entry chosen.
    static_cast<void>(form::Choose(directions_[index], choices[index].direction));
    static_cast<void>(form::Choose(rules_[index], choices[index].rule));
  }
}

PimChoices UIPIM::Chosen() const {
  PimChoices choices;
  for (PimKind kind : kPimKinds) {
    const auto index = static_cast<std::size_t>(kind);
    choices[index] = {form::ChosenValue(directions_[index]), form::ChosenValue(rules_[index])};
  }
  return choices;
}

void UIPIM::OnCommand(int command) {
  const PimChoices choices = Chosen();
  // Every command stores the choices first. A file that cannot be written
  // is logged by its save; the record keeps the choices.
  static_cast<void>(StorePimChoices(settings(), context().programDirectory, choices));
  switch (command) {
    case kCmdBack:
      CloseScreen();
      return;
    case kCmdSyncContacts:
      SyncOne(PimKind::kContacts, choices);
      return;
    case kCmdSyncCalendar:
      SyncOne(PimKind::kAppointments, choices);
      return;
    case kCmdSyncTasks:
      SyncOne(PimKind::kTasks, choices);
      return;
    case kCmdPersonalInfo:
      SyncAll(choices);
      return;
    case kCmdModify:
      // The one box of this screen titled with its own text.
      Notice(this, Text(IDS_CHANGE_DONE))->setWindowTitle(Text(IDS_CHANGE_DONE));
      return;
    default:
      return;
  }
}

void UIPIM::SyncOne(PimKind kind, const PimChoices& choices) {
  CurrentRun().Begin(false);
  PostWaiting(PimSyncEvent(kind, choices[static_cast<std::size_t>(kind)], window()),
              Text(TextsOf(kind).waiting));
}

// The contacts event is the one the busy indicator's cancel withdraws.
void UIPIM::SyncAll(const PimChoices& choices) {
  CurrentRun().Begin(true);
  for (PimKind kind : kPimKinds) {
    std::unique_ptr<IEvent> event =
        PimSyncEvent(kind, choices[static_cast<std::size_t>(kind)], window());
    if (kind == PimKind::kContacts) {
      PostWaiting(std::move(event), Text(IDS_PIM_WAIT_ALL));
    } else {
      Post(std::move(event));
    }
  }
}

void UIPIM::OnRequestDone(Result code, MessageParam) {
  if (!CurrentRun().TakeResult()) return;
  waitDialog().Close();
  if (code != S_OK) {
    Notice(this, Text(IDS_PIM_FAILED));
    return;
  }
  TellCounts();
}

void UIPIM::TellCounts() {
  QString lines;
  for (const PimCount& count : PimCountsOf(settings())) {
    lines += QString("%1 %2 %3\r\n")
                 .arg(Text(count.uploaded ? IDS_PIM_UPLOADED : IDS_PIM_DOWNLOADED))
                 .arg(count.count)
                 .arg(Text(TextsOf(count.kind).noun));
  }
  if (!lines.isEmpty()) Notice(this, lines);
}

}  // namespace orv
