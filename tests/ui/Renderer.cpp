#include "tests/ui/Renderer.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/UIConnecter.h"
#include "events/Messages.h"
#include "events/ServiceState.h"
#include "tests/ui/UiHarness.h"
#include "ui/AccountKindStep.h"
#include "ui/Commands.h"
#include "ui/FilterEntryStep.h"
#include "ui/FormRows.h"
#include "ui/ProgressDialog.h"
#include "ui/Prompts.h"
#include "ui/Screen.h"
#include "ui/UIAccount.h"
#include "ui/UIFilter.h"
#include "ui/UINews.h"
#include "ui/UIRSSSubscribe.h"

namespace orv::test {

namespace {

const QColor kDesk(0x6b, 0x70, 0x7a);
const QColor kPanel(0x2a, 0x2d, 0x33);
constexpr int kPanelHeight = 22;

// The desktop's panel under the window, with the tray icon in its look
// when the window has added it.
QPixmap Panel(OrvantideUI& window) {
  QPixmap panel(window.width(), kPanelHeight);
  panel.fill(kPanel);
  if (window.tray().added()) {
    QPainter painter(&panel);
    painter.drawPixmap(window.width() - 22, 3, window.tray().icon().pixmap(16, 16));
  }
  return panel;
}

// The main window as a person sees it: the window with its pages and the
// desktop's panel with the tray icon below it, the open menus where they
// pop up, a message box centred over a dimmed window, and windows of their
// own (the download progress) centred over it all, with their boxes.
QImage Compose(OrvantideUI& window, const QList<QWidget*>& above) {
  struct Layer {
    QPixmap pixmap;
    QPoint at;
    bool dims;
  };
  std::vector<Layer> layers = {{window.grab(), QPoint(0, 0), false},
                               {Panel(window), QPoint(0, window.height()), false}};
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  for (QMenu* menu : window.findChildren<QMenu*>()) {
    if (menu->isVisible()) layers.push_back({menu->grab(), menu->pos() - origin, false});
  }
  const auto centred = [&window](const QPixmap& pixmap) {
    return QPoint((window.width() - pixmap.width()) / 2, (window.height() - pixmap.height()) / 2);
  };
  const auto addBoxes = [&](QWidget* owner) {
    for (PromptBox* box : owner->findChildren<PromptBox*>()) {
      if (!box->isVisible()) continue;
      const QPixmap pixmap = box->grab();
      layers.push_back({pixmap, centred(pixmap), true});
    }
  };
  addBoxes(&window);
  for (QWidget* widget : above) {
    const QPixmap pixmap = widget->grab();
    layers.push_back({pixmap, centred(pixmap), false});
    addBoxes(widget);
  }
  QRect bounds;
  for (const Layer& layer : layers) bounds |= QRect(layer.at, layer.pixmap.size());
  QImage image(bounds.size(), QImage::Format_ARGB32);
  image.fill(kDesk);
  QPainter painter(&image);
  painter.translate(-bounds.topLeft());
  for (const Layer& layer : layers) {
    if (layer.dims) painter.fillRect(window.rect(), QColor(0, 0, 0, 90));
    painter.drawPixmap(layer.at, layer.pixmap);
    if (layer.dims) {
      painter.setPen(QColor(0x33, 0x33, 0x33));
      painter.drawRect(QRect(layer.at, layer.pixmap.size()).adjusted(0, 0, -1, -1));
    }
  }
  return image;
}

class Renderer {
 public:
  explicit Renderer(QString dir) : dir_(std::move(dir)) {}

  void Save(const QString& name, UiHarness& h, const QList<QWidget*>& above = {}) {
    h.Settle();
    if (!Compose(*h.window, above).save(dir_ + "/" + name + ".png", "PNG")) failed_ = true;
    ++written_;
  }
  int result() const { return failed_ ? 0 : written_; }
  void Fail() { failed_ = true; }

 private:
  QString dir_;
  int written_ = 0;
  bool failed_ = false;
};

std::unique_ptr<UiHarness> Working() {
  auto h = std::make_unique<UiHarness>([](SettingsData& s) { MakeRegistered(s, true); });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  h->app.state = ServiceState::kWorking;
  h->Advance(OrvantideUI::kStatusIntervalMs);
  return h;
}

void TypeCredentials(UiHarness& h, bool withConfirmation) {
  h.Type("userName", "alice_01");
  h.Type("password", "secret#1");
  if (withConfirmation) h.Type("confirmation", "secret#1");
}

void RenderStart(Renderer& r) {
  UiHarness first;
  first.Start();
  r.Save("logo", first);

  UiHarness busy([](SettingsData& s) { MakeRegistered(s, true); });
  busy.Start();
  r.Save("logo-busy", busy);
}

void RenderRegistration(Renderer& r) {
  UiHarness h;
  h.Start();
  h.Post(UM_SHOW_REGISTER);
  r.Save("register", h);
  // The hyphen breaks the name rule, which brings up the message. After it is answered only the
  // name is typed again, and the passwords entered here serve the second attempt.
  h.Type("userName", "alice-01");
  h.Type("password", "secret#1");
  h.Type("confirmation", "secret#1");
  h.window->TopScreen()->PressCommand(kCmdRegister);
  r.Save("register-validation-message", h);
  h.Answer(true);
  h.Type("userName", "alice_01");
  h.window->TopScreen()->PressCommand(kCmdRegister);
  r.Save("register-busy", h);
  // Addressed to the screen's window, which waits for the registration result, and not to the main
  // window.
  MessageRegistry::Instance().PostMessage(h.window->TopScreen()->window(), UM_REQUEST_DONE,
                                          E_USER_EXISTS, 0);
  r.Save("register-user-exists", h);
}

void RenderLogin(Renderer& r) {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, false); });
  h.Start();
  r.Save("login", h);
  TypeCredentials(h, false);
  h.window->TopScreen()->PressCommand(kCmdLogin);
  r.Save("login-busy", h);
  // A first login: the answer, then its download of the sync settings,
  // which the screen waits for (under the same busy indicator).
  const WindowHandle screen = h.window->TopScreen()->window();
  MessageRegistry::Instance().PostMessage(screen, UM_REQUEST_DONE, 0, 0);
  h.Settle();
  MessageRegistry::Instance().PostMessage(screen, UM_REQUEST_DONE, 0, 0);
  r.Save("login-success", h);

  UiHarness failed([](SettingsData& s) { MakeRegistered(s, true); });
  failed.Start();
  failed.Post(UM_LOGIN_RESULT, E_SOCKET_CONN);
  r.Save("login-network-error", failed);
  failed.Answer(true);
  r.Save("login-after-network-error", failed);
}

void RenderBusyIndicator(Renderer& r) {
  auto h = Working();
  h->Command(kCmdCheckMail);
  for (int frame = 0; frame < 8; ++frame) {
    r.Save(QString("busy-frame-%1").arg(frame), *h);
    h->Advance(200);
  }
  h->app.reporter.cancelResult.store(E_CANCEL_REFUSED);
  h->window->waitDialog().PressCancel();
  r.Save("busy-cancel-refused", *h);
  h->Answer(true);
  h->Post(UM_REQUEST_DONE, 0, 2);
  r.Save("check-mail-result", *h);
}

void RenderStatusLine(Renderer& r) {
  const struct {
    const char* name;
    std::uint32_t state;
  } states[] = {{"working", ServiceState::kWorking},
                {"outside-working-time", ServiceState::kOutsideWorkingTime},
                {"paused", ServiceState::kPausedByUser},
                {"not-logged-in", ServiceState::kNoActiveAccount},
                {"network-failure", ServiceState::kNetworkFailure},
                {"account-status-2", ServiceState::kAccountStatus2}};
  for (const auto& state : states) {
    // From a working service, as the states come: the tray icon keeps its
    // look where a state leaves it as it is.
    auto h = Working();
    h->app.state = state.state;
    h->Advance(OrvantideUI::kStatusIntervalMs);
    r.Save(QString("main-status-%1").arg(state.name), *h);
  }
}

void RenderMenus(Renderer& r) {
  auto h = Working();
  h->window->softKeys().right()->click();
  r.Save("main-menu", *h);
  for (const auto& [name, title] :
       {std::pair{"main-menu-advanced", 1}, std::pair{"main-menu-help", 2}}) {
    int seen = 0;
    for (QAction* action : h->window->menu()->actions()) {
      // The counter moves only for entries that have a submenu, because the first test skips the
      // rest. With the entries plain, submenu, plain, submenu, title 2 picks the fourth.
      if (action->menu() == nullptr || ++seen != title) continue;
      // Where the menu would open it: left of its entry, inside the window.
      QMenu* submenu = action->menu();
      const QSize size = submenu->sizeHint();
      const QPoint entry =
          h->window->menu()->mapToGlobal(h->window->menu()->actionGeometry(action).topLeft());
      const QPoint bottom = h->window->mapToGlobal(QPoint(0, h->window->height()));
      // The submenu overlaps its parent by 8 pixels and is moved up if it would pass the window's
      // bottom: an entry at y = 280, a height of 100 and a bottom of 320 give y = 220. Unlike
      // exec, popup returns at once, so the picture can be taken.
      submenu->popup(
          QPoint(entry.x() - size.width() + 8, std::min(entry.y(), bottom.y() - size.height())));
      r.Save(name, *h);
      // Compose paints every visible menu, so this one would also appear in the next picture if it
      // stayed open.
      submenu->hide();
    }
  }
  h->window->menu()->hide();
}

void RenderMainWindowProcedures(Renderer& r) {
  const struct {
    const char* name;
    std::function<void(UiHarness&)> act;
  } scenes[] = {
      {"about", [](UiHarness& h) { h.Command(kCmdAbout); }},
      {"confirm-exit", [](UiHarness& h) { h.Command(kCmdExit); }},
      {"confirm-pause", [](UiHarness& h) { h.Command(kCmdPauseService); }},
      {"confirm-reset", [](UiHarness& h) { h.Command(kCmdReset); }},
      {"low-battery", [](UiHarness& h) { h.Post(UM_LOW_BATTERY); }},
      {"mail-sent", [](UiHarness& h) { h.Post(UM_MAIL_SENT, 0); }},
      {"verification-busy", [](UiHarness& h) { h.Command(kCmdVerifyUser); }},
      {"upgrade-check-busy", [](UiHarness& h) { h.Command(kCmdCheckUpgrade); }},
      {"new-version",
       [](UiHarness& h) {
         std::uint8_t answer = 1;
         // Sent from this thread: the question opens, nobody waits.
         MessageRegistry::Instance().SendMessage(h.window->window(), UM_NEW_VERSION, 0,
                                                 reinterpret_cast<MessageParam>(&answer));
       }},
      {"forced-upgrade",
       [](UiHarness& h) {
         std::uint8_t answer = 1;
         MessageRegistry::Instance().SendMessage(h.window->window(), UM_FORCED_UPGRADE, 0,
                                                 reinterpret_cast<MessageParam>(&answer));
       }},
      {"choose-send-account",
       [](UiHarness& h) {
         MailAccount record;
         MessageRegistry::Instance().SendMessage(h.window->window(), UM_CHOOSE_SEND_ACCOUNT, 0,
                                                 reinterpret_cast<MessageParam>(&record));
       }},
  };
  for (const auto& scene : scenes) {
    auto h = Working();
    {
      auto s = h->Lock();
      MailAccount work;
      work.name = "工作";
      work.address = "alice@work.example";
      work.isDefault = true;
      MailAccount home;
      home.name = "home";
      home.address = "alice@home.example";
      home.status = 2;
      s->accounts = {work, home};
    }
    scene.act(*h);
    r.Save(scene.name, *h);
  }
}

// The two accounts the account screens show: a default custom mailbox at
// work and a public one at home.
void WithAccounts(UiHarness& h) {
  auto s = h.Lock();
  MailAccount work;
  work.identity = "1";
  work.name = "工作";
  work.address = "lilei@work.example";
  work.login = "lilei";
  work.displayName = "李雷";
  work.password = "pw";
  work.receiveServer = "imap.work.example";
  work.receivePort = 993;
  work.receiveSsl = true;
  work.sendServer = "smtp.work.example";
  work.sendPort = 465;
  work.type = 2;
  work.mailboxType = 2;
  work.isDefault = true;
  MailAccount home = work;
  home.identity = "2";
  home.name = "163";
  home.address = "lilei@163.com";
  home.mailboxType = 1;
  home.isDefault = false;
  home.status = 1;
  s->accounts = {work, home};
  s->publicMailboxes = {{"1", "163.com"}, {"2", "126.com"}, {"3", "qq.com"}};
}

void Choose(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

void RenderAccountList(Renderer& r) {
  auto h = Working();
  WithAccounts(*h);
  h->Command(kCmdMailboxes);
  r.Save("accounts", *h);
  h->Top<UIAccount>()->softKeys().right()->click();
  r.Save("accounts-menu", *h);
  h->Top<UIAccount>()->menu()->hide();
  h->Press(kCmdModify);
  r.Save("accounts-nothing-chosen", *h);
  h->Answer(true);
  Choose(h->Top<UIAccount>()->list(), 1);
  h->Press(kCmdRemove);
  r.Save("accounts-status-forbids", *h);
  h->Answer(true);
  Choose(h->Top<UIAccount>()->list(), 0);
  h->Press(kCmdMakeDefault);
  r.Save("accounts-already-default", *h);
  h->Answer(true);
  h->Press(kCmdRemove);
  r.Save("accounts-confirm-remove", *h);
  h->Answer(true);
  r.Save("accounts-removing", *h);
  h->Report(S_OK);
  r.Save("accounts-removed", *h);
}

void RenderNewMailbox(Renderer& r) {
  auto h = Working();
  WithAccounts(*h);
  h->Command(kCmdMailboxes);
  h->Press(kCmdNew);
  r.Save("mailbox-kind", *h);
  h->Press(kCmdOk);
  r.Save("mailbox-kind-nothing-chosen", *h);
  h->Answer(true);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kPublicRow);
  h->Press(kCmdOk);
  r.Save("mailbox-kind-downloading", *h);
  h->Report(S_OK);
  r.Save("mailbox-public", *h);
  h->Type("login", "hanmeimei");
  h->Press(kCmdFinish);
  r.Save("mailbox-public-password-missing", *h);
  h->Answer(true);
  h->Type("password", "secret");
  h->Press(kCmdFinish);
  r.Save("mailbox-public-submitting", *h);
  h->Report(S_OK);
  r.Save("mailbox-public-submitted", *h);
}

void RenderCustomMailbox(Renderer& r) {
  auto h = Working();
  WithAccounts(*h);
  h->Command(kCmdMailboxes);
  h->Press(kCmdNew);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h->Press(kCmdOk);
  r.Save("mailbox-custom", *h);
  h->Press(kCmdConfigure);
  r.Save("mailbox-custom-address-wrong", *h);
  h->Answer(true);
  h->Type("address", "meimei@home.example");
  h->Type("password", "secret");
  h->Press(kCmdConfigure);
  r.Save("mailbox-custom-looking-up", *h);
  h->Report(E_FAIL);
  r.Save("mailbox-custom-lookup-failed", *h);
  h->Answer(true);
  r.Save("mailbox-custom-guessed", *h);
  h->Press(kCmdServerInfo);
  r.Save("mailbox-server", *h);
  h->Type("sendPort", "");
  h->Press(kCmdFinish);
  r.Save("mailbox-server-port-missing", *h);
  h->Answer(true);
  h->Type("sendPort", "25");
  h->Press(kCmdFinish);
  h->Report(E_FAIL);
  r.Save("mailbox-server-add-failed", *h);
}

void RenderModifyMailbox(Renderer& r) {
  auto h = Working();
  WithAccounts(*h);
  h->Lock()->accounts[1].status = 0;
  h->Command(kCmdMailboxes);
  Choose(h->Top<UIAccount>()->list(), 1);
  h->Press(kCmdModify);
  r.Save("mailbox-modify-public", *h);
  h->Press(kCmdCancel);
  Choose(h->Top<UIAccount>()->list(), 0);
  h->Press(kCmdModify);
  r.Save("mailbox-modify-custom", *h);
  h->Type("yourName", "");
  h->Press(kCmdOk);
  r.Save("mailbox-modify-your-name-missing", *h);
  h->Answer(true);
  h->Type("yourName", "Li Lei");
  h->Press(kCmdServerInfo);
  r.Save("mailbox-modify-server", *h);
  h->Press(kCmdOk);
  r.Save("mailbox-modifying", *h);
  h->Report(S_OK);
  r.Save("mailbox-modified", *h);
}

void RenderFilters(Renderer& r) {
  auto h = Working();
  {
    auto s = h->Lock();
    s->filters = {{"1", 1, "spam@ads.example"}, {"2", 1, "news@shop.example"}};
    s->sync.filterType = 1;
  }
  h->Command(kCmdFilterSettings);
  r.Save("filters", *h);
  h->Top<UIFilter>()->mode()->setCurrentIndex(2);
  h->Press(kCmdChangeMode);
  r.Save("filters-white-list-empty", *h);
  h->Answer(true);
  h->Top<UIFilter>()->mode()->setCurrentIndex(0);
  h->Press(kCmdChangeMode);
  r.Save("filters-changing-mode", *h);
  h->Report(S_OK);
  h->Answer(true);
  h->Press(kCmdNew);
  r.Save("filter-add", *h);
  h->Press(kCmdOk);
  r.Save("filter-add-address-wrong", *h);
  h->Answer(true);
  h->Front()->findChild<QPushButton*>("importContact")->click();
  r.Save("filter-contacts-to-come", *h);
  h->Answer(true);
  h->Type("address", "spam@ads.example");
  h->Press(kCmdOk);
  r.Save("filter-adding", *h);
  h->Report(E_ENTRY_EXISTS);
  r.Save("filter-exists", *h);
  h->Answer(true);
  h->Press(kCmdCancel);
  Choose(h->Top<UIFilter>()->list(), 1);
  h->Press(kCmdModify);
  h->Front<FilterEntryStep>()->white()->setChecked(true);
  r.Save("filter-modify", *h);
  h->Press(kCmdOk);
  h->Report(S_OK);
  r.Save("filter-modified", *h);
}

// The attachment download over the working main window: under way, and
// failed with the network-error box over the dialog.
void RenderDownloadProgress(Renderer& r) {
  auto h = Working();
  ProgressDialogs dialogs;
  // Declared after the dialogs whose factory it uses, so it is destroyed before them.
  UIConnecter connecter(dialogs.Factory());
  const auto windows = [&dialogs] {
    QList<QWidget*> shown;
    for (ProgressWindow* window : dialogs.Windows()) shown.append(window);
    return shown;
  };
  connecter.StartProgress(1000, 150);
  // The list of windows is built before Save does its own settling, so the dialog has to be open
  // by now or the picture would lack it.
  h->Settle();
  connecter.SetProgress(420);
  r.Save("download-progress", *h, windows());
  connecter.EndProgress(false);
  r.Save("download-network-error", *h, windows());
}

// The settings, statistics, customer-service and password screens in each
// of their states: as opened, waiting, and with each of their messages.
void RenderSettingsScreens(Renderer& r) {
  const auto report = [](UiHarness& h, Result code) {
    MessageRegistry::Instance().PostMessage(h.window->TopScreen()->window(), UM_REQUEST_DONE, code,
                                            0);
  };
  const auto press = [](UiHarness& h, int command) {
    h.window->TopScreen()->PressCommand(command);
  };
  const auto choose = [](UiHarness& h, const char* name, std::int32_t value) {
    static_cast<void>(
        form::Choose(h.window->TopScreen()->findChild<QComboBox*>(name), value));  // drawn anyway
  };
  const auto tick = [](UiHarness& h, const char* name, bool on) {
    h.window->TopScreen()->findChild<QAbstractButton*>(name)->setChecked(on);
  };
  const struct {
    const char* name;
    std::function<void(UiHarness&)> act;
  } scenes[] = {
      {"sync-settings", [](UiHarness& h) { h.Command(kCmdSyncSettings); }},
      {"sync-settings-busy",
       [&](UiHarness& h) {
         h.Command(kCmdSyncSettings);
         choose(h, "download", 3);
         press(h, kCmdOk);
       }},
      {"sync-settings-changed",
       [&](UiHarness& h) {
         h.Command(kCmdSyncSettings);
         choose(h, "download", 3);
         press(h, kCmdOk);
         report(h, S_OK);
       }},
      {"sync-settings-failed",
       [&](UiHarness& h) {
         h.Command(kCmdSyncSettings);
         choose(h, "validTime", 4);
         press(h, kCmdOk);
         report(h, E_FAIL);
       }},
      {"working-time-all-day", [](UiHarness& h) { h.Command(kCmdWorkingTime); }},
      {"working-time-custom",
       [&](UiHarness& h) {
         h.Command(kCmdWorkingTime);
         tick(h, "custom", true);
         tick(h, "sunday", false);
         tick(h, "saturday", false);
       }},
      {"working-time-start-is-end",
       [&](UiHarness& h) {
         h.Command(kCmdWorkingTime);
         h.window->TopScreen()->findChild<QTimeEdit*>("end")->setTime(QTime(9, 0));
         press(h, kCmdOk);
       }},
      {"system-settings", [](UiHarness& h) { h.Command(kCmdSystemSettings); }},
      {"system-settings-power-protection",
       [&](UiHarness& h) {
         h.Command(kCmdSystemSettings);
         tick(h, "powerLimit", true);
         tick(h, "customRing", true);
         choose(h, "frequency", 30);
       }},
      {"system-settings-menu",
       [](UiHarness& h) {
         h.Command(kCmdSystemSettings);
         h.window->TopScreen()->softKeys().right()->click();
       }},
      {"statistics", [](UiHarness& h) { h.Command(kCmdStatistics); }},
      {"statistics-menu",
       [](UiHarness& h) {
         h.Command(kCmdStatistics);
         h.window->TopScreen()->softKeys().right()->click();
       }},
      {"statistics-traffic-cleared",
       [&](UiHarness& h) {
         h.Command(kCmdStatistics);
         press(h, kCmdClearTraffic);
       }},
      {"customer-service", [](UiHarness& h) { h.Command(kCmdCustomerService); }},
      {"customer-service-empty",
       [&](UiHarness& h) {
         h.Command(kCmdCustomerService);
         press(h, kCmdOk);
       }},
      {"customer-service-busy",
       [&](UiHarness& h) {
         h.Command(kCmdCustomerService);
         h.window->TopScreen()
             ->findChild<QPlainTextEdit*>("description")
             ->setPlainText("收不到新邮件");
         press(h, kCmdOk);
       }},
      {"change-password", [](UiHarness& h) { h.Command(kCmdChangePassword); }},
      {"change-password-wrong-old",
       [&](UiHarness& h) {
         h.Command(kCmdChangePassword);
         h.Type("oldPassword", "wrong#pw");
         h.Type("newPassword", "newpass#2");
         h.Type("confirmation", "newpass#2");
         press(h, kCmdOk);
       }},
      {"change-password-busy",
       [&](UiHarness& h) {
         h.Command(kCmdChangePassword);
         h.Type("oldPassword", "secret#1");
         h.Type("newPassword", "newpass#2");
         h.Type("confirmation", "newpass#2");
         press(h, kCmdOk);
       }},
  };
  for (const auto& scene : scenes) {
    auto h = Working();
    h->Lock()->statistics = {3 * 1024 * 1024 + 512, 200 * 1024, 42, 7};
    scene.act(*h);
    r.Save(scene.name, *h);
  }
}

void RenderPimScreen(Renderer& r) {
  const auto report = [](UiHarness& h, Result code) {
    MessageRegistry::Instance().PostMessage(h.window->TopScreen()->window(), UM_REQUEST_DONE, code,
                                            0);
    h.Settle();
  };
  const auto press = [](UiHarness& h, int command) {
    h.window->TopScreen()->PressCommand(command);
  };
  const auto counts = [](UiHarness& h, PimSyncCounts values) {
    h.Lock()->pimCounts = std::make_unique<PimSyncCounts>(values);
  };
  const struct {
    const char* name;
    std::function<void(UiHarness&)> act;
  } scenes[] = {
      {"pim", [](UiHarness& h) { h.Command(kCmdPersonalInfo); }},
      {"pim-menu",
       [](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         h.window->TopScreen()->softKeys().right()->click();
       }},
      {"pim-contacts-busy",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdSyncContacts);
       }},
      {"pim-all-busy",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdPersonalInfo);
       }},
      {"pim-contacts-downloaded",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdSyncContacts);
         counts(h, {-1, 3, -1, -1, -1, -1});
         report(h, S_OK);
       }},
      {"pim-all-counts",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdPersonalInfo);
         counts(h, {1, 2, 0, 4, 5, 0});
         for (int i = 0; i < 3; ++i) report(h, S_OK);
       }},
      {"pim-failed",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdSyncTasks);
         report(h, E_FAIL);
       }},
      {"pim-settings-changed",
       [&](UiHarness& h) {
         h.Command(kCmdPersonalInfo);
         press(h, kCmdModify);
       }},
  };
  for (const auto& scene : scenes) {
    auto h = Working();
    scene.act(*h);
    r.Save(scene.name, *h);
  }
}

// The RSS and news-flash screens in each of their states.
void RenderSubscriptionScreens(Renderer& r) {
  const auto report = [](UiHarness& h, Result code) {
    MessageRegistry::Instance().PostMessage(h.Front()->window(), UM_REQUEST_DONE, code, 0);
  };
  const auto press = [](UiHarness& h, int command) { h.Front()->PressCommand(command); };
  const auto open = [](UiHarness& h, int row) {
    auto* screen = h.Top<UIRSSSubscribe>();
    screen->list()->setCurrentItem(screen->list()->topLevelItem(row));
    screen->PressCommand(kCmdOpenRss);
  };
  const auto tick = [](UiHarness& h, int row) {
    h.Top<UIRSSSubscribe>()->list()->topLevelItem(row)->setCheckState(0, Qt::Checked);
  };
  const struct {
    const char* name;
    std::function<void(UiHarness&)> act;
  } scenes[] = {
      {"rss-categories", [](UiHarness& h) { h.Command(kCmdRss); }},
      {"rss-menu",
       [](UiHarness& h) {
         h.Command(kCmdRss);
         h.window->TopScreen()->softKeys().right()->click();
       }},
      {"rss-feeds",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         open(h, 1);
       }},
      {"rss-subscribe-busy",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         open(h, 1);
         tick(h, 1);
         press(h, kCmdSubscribeRss);
       }},
      {"rss-over-limit",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         open(h, 1);
         tick(h, 1);
         press(h, kCmdSubscribeRss);
         report(h, E_RSS_LIMIT);
       }},
      {"rss-nothing-chosen",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         open(h, 1);
         press(h, kCmdSubscribeRss);
       }},
      {"rss-mine",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         press(h, kCmdMyRss);
       }},
      {"rss-download-busy",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         press(h, kCmdDownloadRss);
       }},
      {"rss-downloaded",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         press(h, kCmdDownloadRss);
         report(h, S_OK);
       }},
      {"rss-own-feed",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         press(h, kCmdOwnFeed);
       }},
      {"rss-own-feed-address-wrong",
       [&](UiHarness& h) {
         h.Command(kCmdRss);
         press(h, kCmdOwnFeed);
         h.Type("name", "我的博客");
         h.Type("address", "ftp://blog.example.cn/rss");
         press(h, kCmdOk);
       }},
      {"news-flash", [](UiHarness& h) { h.Command(kCmdNewsFlash); }},
      {"news-flash-weather-off",
       [](UiHarness& h) {
         h.Command(kCmdNewsFlash);
         h.Top<UINews>()->weather()->setChecked(false);
       }},
      {"news-flash-busy",
       [&](UiHarness& h) {
         h.Command(kCmdNewsFlash);
         h.Top<UINews>()->city()->setCurrentIndex(14);
         press(h, kCmdOk);
       }},
      {"news-flash-failed",
       [&](UiHarness& h) {
         h.Command(kCmdNewsFlash);
         h.Top<UINews>()->news()->setChecked(false);
         press(h, kCmdOk);
         report(h, E_FAIL);
       }},
  };
  for (const auto& scene : scenes) {
    auto h = Working();
    const bool parsed = h->Lock()->catalogue->Parse(
        "<rss><rss identity=\"1\" name=\"自定义\" type=\"1\"/>"
        "<rss identity=\"2\" name=\"新闻\" type=\"1\">"
        "<rss identity=\"21\" name=\"国内新闻\" parentid=\"2\" subscribed=\"1\"/>"
        "<rss identity=\"22\" name=\"国际新闻\" parentid=\"2\"/>"
        "<rss identity=\"23\" name=\"财经\" parentid=\"2\"/></rss>"
        "<rss identity=\"3\" name=\"体育\" type=\"1\"/></rss>");
    if (!parsed) r.Fail();
    scene.act(*h);
    r.Save(scene.name, *h);
  }
}

}  // namespace

int RenderAll(const QString& dir) {
  if (!QDir().mkpath(dir)) return 0;
  Renderer renderer(dir);
  RenderStart(renderer);
  RenderRegistration(renderer);
  RenderLogin(renderer);
  RenderBusyIndicator(renderer);
  RenderStatusLine(renderer);
  RenderMenus(renderer);
  RenderMainWindowProcedures(renderer);
  RenderAccountList(renderer);
  RenderNewMailbox(renderer);
  RenderCustomMailbox(renderer);
  RenderModifyMailbox(renderer);
  RenderFilters(renderer);
  RenderDownloadProgress(renderer);
  RenderSettingsScreens(renderer);
  RenderPimScreen(renderer);
  RenderSubscriptionScreens(renderer);
  return renderer.result();
}

}  // namespace orv::test
