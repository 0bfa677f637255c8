// The end-user agreement: its text, and the choice asked on a terminal
// when there is no display (the same choice as the window's: agree and
// install, or cancel).
#pragma once

#include <istream>
#include <ostream>

namespace quenlow {

// The agreement window's class and title, and the texts of its controls.
inline constexpr char kAgreementTitle[] = "墨隼安装协议";
inline constexpr char kInstallText[] = "安装";
inline constexpr char kCancelText[] = "取消";
inline constexpr char kAgreeText[] = "我已阅读并同意以上协议";

// The agreement text (UTF-8).
const char* AgreementText();

// Shows the text on `out` and asks on `in`: true for an answer that agrees
// ("y", "yes" or "安装"), false for anything else or the end of input.
bool AskOnTerminal(std::istream& in, std::ostream& out);

}  // namespace quenlow
