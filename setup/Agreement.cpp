#include "setup/Agreement.h"

#include <string>

namespace quenlow {

const char* AgreementText() {
  return "墨隼 最终用户许可协议\n\n"
         "请在安装墨隼之前仔细阅读本协议。安装或使用墨隼，即表示您同意本协议的全部条款。\n\n"
         "一、墨隼是一个推送邮件客户端，由墨隼开发团队开发并维护。本软件按“现状”提供，"
         "开发团队不对其适用于特定用途作任何保证。\n\n"
         "二、墨隼代您保存邮箱帐户、联系人、日程、任务和短信备份。您的邮件保存在程序目录的 "
         "mail 文件夹中，卸载时不会删除。\n\n"
         "三、墨隼通过您所选择的服务收取和发送邮件，您应遵守该服务的使用条款。\n\n"
         "四、您可以自由复制和使用本软件，但不得冒用墨隼开发团队的名义发布修改后的版本。\n\n"
         "五、因使用本软件造成的任何直接或间接损失，开发团队不承担责任。\n";
}

bool AskOnTerminal(std::istream& in, std::ostream& out) {
  out << AgreementText() << "\n"
      << kAgreeText << "? [y = " << kInstallText << ", n = " << kCancelText << "]: " << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == kInstallText;
}

}  // namespace quenlow
