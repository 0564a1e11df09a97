// Reads a shortcut (.lnk) back through the shell's link object.
#pragma once

#include <shlobj.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "sys/os/com_windows.h"
#include "sys/os/utf16.h"

namespace recomp::test {

struct ReadLink {
  std::string target;  // from the link's item list
  std::string folder;
  std::string description;
  std::string icon;  // the file of its icon
  int iconIndex = 0;
};

// What the shortcut at `path` holds; nothing when it cannot be loaded. Wine 8 keeps a link's
// path in the ANSI code page (IShellLinkW::GetPath answers "?" for letters outside it), while
// its item list keeps the whole names: the target is read from the item list.
inline std::optional<ReadLink> readShellLink(const std::string& path) {
  const sys::ComApartment com;
  sys::ComPtr<IShellLinkW> shell;
  sys::ComPtr<IPersistFile> file;
  if (FAILED(sys::createInstance(CLSID_ShellLink, shell)) || FAILED(shell.as(file)) ||
      FAILED(file->Load(sys::widen(path).c_str(), STGM_READ))) {
    return std::nullopt;
  }
  PIDLIST_ABSOLUTE raw = nullptr;
  if (FAILED(shell->GetIDList(&raw))) return std::nullopt;
  const std::unique_ptr<ITEMIDLIST, decltype(&CoTaskMemFree)> items{raw, &CoTaskMemFree};
  std::wstring target(MAX_PATH, L'\0');
  std::wstring folder(MAX_PATH, L'\0');
  std::wstring description(INFOTIPSIZE, L'\0');
  std::wstring icon(MAX_PATH, L'\0');
  int iconIndex = 0;
  if (!SHGetPathFromIDListW(items.get(), target.data()) ||
      FAILED(shell->GetWorkingDirectory(folder.data(), static_cast<int>(folder.size()))) ||
      FAILED(shell->GetDescription(description.data(), static_cast<int>(description.size()))) ||
      FAILED(shell->GetIconLocation(icon.data(), static_cast<int>(icon.size()), &iconIndex))) {
    return std::nullopt;
  }
  for (std::wstring* text : {&target, &folder, &description, &icon})
    text->resize(wcslen(text->c_str()));
  return ReadLink{sys::narrow(target), sys::narrow(folder), sys::narrow(description),
                  sys::narrow(icon), iconIndex};
}

}  // namespace recomp::test
