#include "sys/os/child_start_windows.h"

#include <string>

#include "sys/os/utf16.h"

namespace recomp::sys {

AttributeList::~AttributeList() {
  if (ready_) DeleteProcThreadAttributeList(get());
}

bool AttributeList::make(DWORD_PTR attribute, void* value, std::size_t size) {
  SIZE_T bytes = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);  // asks for the size only
  if (bytes == 0) return false;
  memory_.assign(bytes, std::byte{});
  ready_ = InitializeProcThreadAttributeList(get(), 1, 0, &bytes);
  return ready_ && UpdateProcThreadAttribute(get(), 0, attribute, value, size, nullptr, nullptr);
}

LPPROC_THREAD_ATTRIBUTE_LIST AttributeList::get() {
  return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_.data());
}

std::expected<Child, DWORD> startChild(const ChildStart& start, STARTUPINFOW& startup) {
  const std::wstring application = widen(start.path);
  std::wstring line = widen(start.commandLine);
  const std::wstring folder = widen(start.folder);
  // CreateProcessW takes the block as it is; it does not write to it.
  void* environment =
      start.environment.empty() ? nullptr : const_cast<wchar_t*>(start.environment.data());
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr,
                      start.inheritHandles ? TRUE : FALSE, start.flags, environment,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    return std::unexpected(GetLastError());
  }
  return Child{Handle{started.hProcess}, Handle{started.hThread}, started.dwProcessId};
}

}  // namespace recomp::sys
