#include <windows.h>

#include <memory>
#include <type_traits>

#include "sys/os/utf16.h"
#include "sys/registry.h"

namespace recomp::sys {
namespace {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

HKEY rootKey(std::string_view name) {
  if (name == "HKLM") return HKEY_LOCAL_MACHINE;
  if (name == "HKCU") return HKEY_CURRENT_USER;
  return nullptr;
}

}  // namespace

std::string regValue(std::string_view path) {
  const std::size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return {};
  const std::string_view keyPath = path.substr(0, last);
  const std::wstring valueName = widen(path.substr(last + 1));  // "" reads the default value

  const std::size_t first = keyPath.find('\\');
  const HKEY root = rootKey(keyPath.substr(0, first));
  if (!root) return {};
  const std::wstring subKey =
      first == std::string_view::npos ? std::wstring{} : widen(keyPath.substr(first + 1));

  // Query access alone: the view of the program's own width. A 32-bit view's value is read
  // through its WOW6432Node path.
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return {};
  const Key key{opened};

  // The size may change between the two calls when another program writes the value.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    // RegQueryValueExW leaves an expandable string as stored; the data need not end in NUL
    // and may hold an odd trailing byte.
    std::wstring data((size + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    status = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    data.resize(got / sizeof(wchar_t));
    const std::size_t nul = data.find(L'\0');
    return narrow(std::wstring_view{data}.substr(0, nul));
  }
  return {};
}

}  // namespace recomp::sys
