// The common item dialog in its folder mode. Its answer is an item of the shell, whose path
// comes as UTF-16, so no code page stands between the folder's name and the program.
#include <shobjidl.h>
#include <windows.h>

#include <memory>

#include "sys/folder_answer.h"
#include "sys/folder_dialog.h"
#include "sys/os/com_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

struct TaskMemFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

}  // namespace

WindowRef activeWindow() {
  return GetActiveWindow();
}

Result<std::optional<std::string>> chooseFolder(std::string_view title, std::string_view start,
                                                WindowRef owner) {
  // A dialog that cannot be shown is no answer, as a cancelled one is: the user is told nothing.
  const ComApartment com;
  if (FAILED(com.result())) return std::nullopt;
  ComPtr<IFileOpenDialog> dialog;
  HRESULT result = createInstance(CLSID_FileOpenDialog, dialog);
  if (FAILED(result)) return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  result = dialog->GetOptions(&options);
  // Only folders of the file system: each has a path to hand back.
  if (SUCCEEDED(result)) {
    result = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  }
  if (SUCCEEDED(result)) result = dialog->SetTitle(widen(title).c_str());
  // Where to open; a folder that is gone leaves the dialog where it would open anyway.
  ComPtr<IShellItem> startItem;
  if (SUCCEEDED(result) && !start.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(widen(start).c_str(), nullptr,
                                            IID_PPV_ARGS(startItem.put())))) {
    (void)dialog->SetFolder(startItem.get());
  }
  if (SUCCEEDED(result)) result = dialog->Show(static_cast<HWND>(owner));
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  ComPtr<IShellItem> item;
  if (SUCCEEDED(result)) result = dialog->GetResult(item.put());
  wchar_t* raw = nullptr;
  if (SUCCEEDED(result)) result = item->GetDisplayName(SIGDN_FILESYSPATH, &raw);
  const std::unique_ptr<wchar_t, TaskMemFree> path{raw};
  if (FAILED(result)) return std::nullopt;
  std::string folder = folderAnswer(narrow(path.get()));
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace recomp::sys
