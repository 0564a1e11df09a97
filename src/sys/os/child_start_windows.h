// Starting a child with CreateProcessW, as the process launcher, the console runner and the
// tree kill do it: the full path as the application name, a command line composed beforehand,
// and at most one process-thread attribute (the handles the child may inherit, or its pseudo
// console).
#pragma once

#include <windows.h>

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "sys/os/handle_windows.h"

namespace recomp::sys {

// A process-thread attribute list holding one attribute, for STARTUPINFOEXW.
class AttributeList {
 public:
  AttributeList() = default;
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  ~AttributeList();

  // Makes the list with `attribute` set to the `size` bytes at `value`, which must stay where
  // they are until the child has started. False with the reason in GetLastError.
  bool make(DWORD_PTR attribute, void* value, std::size_t size);
  LPPROC_THREAD_ATTRIBUTE_LIST get();

 private:
  std::vector<std::byte> memory_;
  bool ready_ = false;
};

struct ChildStart {
  std::string_view path{};          // the program's full path
  std::string_view commandLine{};   // as the child's argument parser is to read it
  std::string_view folder{};        // the child's working folder; empty keeps ours
  std::wstring_view environment{};  // a whole UTF-16 environment block; empty passes ours on
  DWORD flags = 0;                  // CreateProcessW's creation flags
  bool inheritHandles = false;      // the inheritable handles, or those of an attribute list
};

// A started child's process and first thread.
struct Child {
  Handle process;
  Handle thread;
  DWORD pid = 0;
};

// Starts the child that `start` describes with `startup` (the StartupInfo of a STARTUPINFOEXW
// when the flags hold EXTENDED_STARTUPINFO_PRESENT). On failure, the system's error code.
std::expected<Child, DWORD> startChild(const ChildStart& start, STARTUPINFOW& startup);

}  // namespace recomp::sys
