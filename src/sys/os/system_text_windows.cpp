#include "sys/os/system_text_windows.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>

#include "sys/blocked_start.h"
#include "sys/os/utf16.h"

namespace recomp::sys {

std::string systemText(DWORD code) {
  wchar_t* raw = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> text{raw, &LocalFree};
  if (n == 0 || !text) return fmt::format("error {:#x}", code);
  std::wstring_view view{text.get(), n};
  while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ')) {
    view.remove_suffix(1);
  }
  return narrow(view);
}

std::unexpected<Error> systemError(std::string_view op, std::string_view path, DWORD err) {
  std::string message = systemText(err);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return fail(std::string{op} + " " + std::string{path} + ": " + message);
}

std::string startFailureText(DWORD code) {
  std::string text = systemText(code);
  if (const auto advice = blockedStartAdvice(code)) {
    if (!text.empty() && text.back() != '.') text += '.';
    text += ' ';
    text += *advice;
  }
  return text;
}

}  // namespace recomp::sys
