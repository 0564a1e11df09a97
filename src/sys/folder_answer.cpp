/*
 * Trims a dialog's output down to a folder path, keeping the separator where removing it would
 * name another folder.
 */
#include "sys/folder_answer.h"

#include "core/text.h"

namespace recomp::sys {
namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool isDriveRoot(std::string_view s) {
  const bool letter =
      s.size() == 3 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  return letter && s[1] == ':' && isSeparator(s[2]);
}

}  // namespace

std::string folderAnswer(std::string_view output) {
  output = trimSpace(output);
  // A lone "/" is the root and stays, while "/home/me/" becomes "/home/me".
  if (output.size() >= 2) {
    while (!output.empty() && isSeparator(output.back()) && !isDriveRoot(output)) {
      output.remove_suffix(1);
    }
  }
  return std::string{output};
}

}  // namespace recomp::sys
