#include "ui/StringTable.h"

#include <unordered_map>

namespace orv {

namespace {

const std::unordered_map<int, const char*>& Table() {
  static const std::unordered_map<int, const char*> table = {
      {IDS_PRODUCT_NAME, "墨隼"},
      {IDS_NOTICE_TITLE, "提示"},
      {IDS_DOWNLOAD_NETWORK_ERROR, "网络错误，请稍候重试。"},
      {IDS_DOWNLOADING_ATTACHMENT, "正在下载附件，请稍候……"},
      {IDS_PROGRESS_CAPTION, "对话框"},

      {IDS_KEY_OK, "确定"},
      {IDS_KEY_CANCEL, "取消"},
      {IDS_KEY_BACK, "返回"},
      {IDS_KEY_MENU, "菜单"},
      {IDS_KEY_HIDE, "隐藏窗口"},
      {IDS_KEY_EXIT, "退出"},
      {IDS_KEY_LOGIN, "登录"},
      {IDS_KEY_REGISTER, "注册"},

      {IDS_MENU_MAILBOXES, "邮箱管理"},
      {IDS_MENU_ADVANCED, "高级设置"},
      {IDS_MENU_WORKING_TIME, "时间设置"},
      {IDS_MENU_SYSTEM_SETTINGS, "系统设置"},
      {IDS_MENU_FILTER_SETTINGS, "过滤设置"},
      {IDS_MENU_SYNC_SETTINGS, "收发设置"},
      {IDS_MENU_CHANGE_PASSWORD, "修改密码"},
      {IDS_MENU_NEWS_FLASH, "墨隼快报"},
      {IDS_MENU_CHECK_MAIL, "收取邮件"},
      {IDS_MENU_PERSONAL_INFO, "个人信息"},
      {IDS_MENU_RSS, "RSS订阅"},
      {IDS_MENU_START_SERVICE, "启动服务"},
      {IDS_MENU_PAUSE_SERVICE, "暂停服务"},
      {IDS_MENU_STATISTICS, "统计信息"},
      {IDS_MENU_HELP, "帮    助"},
      {IDS_MENU_VERIFY_USER, "用户验证"},
      {IDS_MENU_CUSTOMER_SERVICE, "客服支持"},
      {IDS_MENU_CHECK_UPGRADE, "检测升级"},
      {IDS_MENU_HELP_INFO, "帮助信息"},
      {IDS_MENU_ABOUT, "关    于    "},
      {IDS_MENU_EXIT, "退出系统"},

      {IDS_STATUS_LABEL, "系统状态:"},
      {IDS_STATUS_WORKING, "系统工作正常"},
      {IDS_STATUS_OUTSIDE_WORKING_TIME, "系统不在工作时间"},
      {IDS_STATUS_PAUSED, "系统被暂停"},
      {IDS_STATUS_NOT_LOGGED_IN, "未登录"},
      {IDS_STATUS_NETWORK_FAILURE, "网络异常，系统停止工作"},
      {IDS_TRAY_TIP, "Orvantide"},

      {IDS_NETWORK_ERROR, "网络错误，请检查手机网络设置!"},
      {IDS_UNKNOWN_USER, "用户名错误"},
      {IDS_WRONG_PASSWORD, "密码错误"},
      {IDS_ACCOUNT_STATE_ERROR, "帐户状态错误,不能进行操作"},
      {IDS_CONFIRM_EXIT, "即将退出系统,停止墨隼服务,请您确认!"},
      {IDS_CONFIRM_PAUSE, "暂停服务将导致系统无法获取服务信息,请您确认"},
      {IDS_LOG_UI_STOPS_SERVICE, "界面停止服务"},
      {IDS_PAUSE_BUSY, "正在处理事件，请稍候暂停"},
      {IDS_WAIT_CHECK_MAIL, "正在查看邮件列表，请稍候。"},
      {IDS_CHECK_MAIL_FAILED, "检测邮件操作失败，请稍候重试。"},
      {IDS_NEW_MAIL_COUNT, "检测到新邮件数量为"},
      {IDS_NEW_MAIL_UNIT, "封。"},
      {IDS_NEW_MAIL_FETCHING, "系统正在收取邮件，请稍候查看收件箱。"},
      {IDS_MAIL_SENT, "邮件发送成功"},
      {IDS_MAIL_NOT_SENT, "邮件发送失败"},
      {IDS_LOW_BATTERY, "手机电池已经达到了您设置的电量控制点，墨隼系统即将退出，请您确认．"},
      {IDS_POWER_LIMIT_CANCELLED, "已经取消了您的电源保护设置，请您确认．"},
      {IDS_CONFIRM_RESET, "墨隼被重置将自动退出并删除您的邮件和配置信息."},
      {IDS_RESET_DONE, "系统数据删除成功,开始退出"},
      {IDS_NOT_BUILT, "此功能尚在开发中，敬请期待。"},
      {IDS_HELP_MISSING, "找不到帮助文件，请您确认"},
      {IDS_LOG_HELP_NOT_OPENED, "打开帮助文件失败"},
      {IDS_START_FAILED, "墨隼无法启动，原因请见程序目录中的 log.txt。"},
      {IDS_RESET_STORE_FAILED,
       "配置信息已恢复默认，但邮件无法删除，墨隼继续运行，原因请见 log.txt。"},

      {IDS_CANCEL_REFUSED, "信息已经提交，不能取消操作，请稍候……"},
      {IDS_LOG_EVENT_CANCELLED, "事件被取消了"},

      {IDS_REGISTER_HEADING, "用户注册"},
      {IDS_USER_NAME_LABEL, "用户名:"},
      {IDS_PASSWORD_LABEL, "密  码:"},
      {IDS_CONFIRMATION_LABEL, "确认密码:"},
      {IDS_NETWORK_LABEL, "网络设置:"},
      {IDS_NETWORK_CMNET, "CMNET"},
      {IDS_NETWORK_CMWAP, "CMWAP"},
      {IDS_USER_NAME_EMPTY, "用户名为空，请您确认"},
      {IDS_USER_NAME_FORMAT, "用户名格式错误,可由6-16位字母、数字和下划线组成,请您确认"},
      {IDS_PASSWORD_EMPTY, "请您输入密码"},
      {IDS_PASSWORD_FORMAT, "密码格式错误，可由6-16位不含空格的可打印字符组成，请您确认"},
      {IDS_CONFIRMATION_WRONG, "确认密码有误，请您确认"},
      {IDS_WAIT_REGISTER, "正在为您注册墨隼服务，请稍候!"},
      {IDS_USER_EXISTS, "用户已存在"},

      {IDS_LOGIN_HEADING, "用户登录"},
      {IDS_AUTO_LOGIN, "自动登录"},
      {IDS_WAIT_LOGIN, "正在登录，请稍候!"},
      {IDS_LOGIN_USER_STATE, "用户状态错误"},
      {IDS_LOGIN_DONE, "登录成功"},

      {IDS_WAIT_VERIFY, "正在验证，请稍候!"},
      {IDS_VERIFY_DONE, "用户验证成功。"},
      {IDS_VERIFY_FAILED, "用户验证失败。"},
      {IDS_OFFER_ERROR_REPORT, "上次运行出现错误，是否发送错误报告?"},
      {IDS_WAIT_UPGRADE, "正在升级，请稍候!"},
      {IDS_NEW_VERSION, "检测到新版本，是否需要升级?"},
      {IDS_NO_NEW_VERSION, "没有检测到新的版本."},
      {IDS_FORCED_UPGRADE, "系统需要强制升级，请选择确定，否则系统将自动退出!"},
      {IDS_LOG_FORCED_UPGRADE, "需要强制升级"},

      {IDS_NO_ACCOUNT, "未配置邮箱帐户，请在邮箱管理中进行配置"},
      {IDS_ACCOUNT_CANNOT_SEND, "帐户状态错误，不能发送邮件，请您确认。"},
      {IDS_CHOOSE_ACCOUNT, "请选择发送邮箱帐户"},
      {IDS_COLUMN_NAME, "帐户名称"},
      {IDS_COLUMN_ADDRESS, "帐户地址"},
      {IDS_COLUMN_DEFAULT, "默认"},

      {IDS_ABOUT_PRODUCT, "墨隼4.1 V"},
      {IDS_ABOUT_FOR, "for"},
      {IDS_ABOUT_POCKET_PC, "Pocket PC"},
      {IDS_ABOUT_SMARTPHONE, "Smartphone"},
      {IDS_ABOUT_MAKER, "墨隼推送邮件客户端"},
      {IDS_ABOUT_CONTACT, "Orvantide 项目 · orvantide.invalid"},
  };
  return table;
}

}  // namespace

// Decodes the bytes that TextUtf8 returns: IDS_KEY_OK is stored as six bytes and becomes a QString
// of two characters. A number without an entry gives an empty QString, which SoftKeyBar takes as
// the order to hide a key.
QString Text(StringId id) { return QString::fromUtf8(TextUtf8(id)); }

// Uses find instead of operator[], which would insert missing keys and can't be called on a const
// map. An unlisted number yields an empty string, not an error, so a forgotten entry shows up as a
// blank label. The caller owns the returned copy.
std::string TextUtf8(StringId id) {
  const auto& table = Table();
  const auto it = table.find(id);
  return it == table.end() ? std::string() : std::string(it->second);
}

}  // namespace orv
