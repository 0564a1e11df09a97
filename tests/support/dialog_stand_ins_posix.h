// Stand-ins for the desktop's dialog and opener programs, first on PATH, so that a test runs
// the same whether the real ones are installed or not. Each behaves as the real one does without
// a display (a toolkit warning on standard error, exit status 1) and notes that it was started.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace recomp::test {

class DialogStandIns {
 public:
  static constexpr std::string_view names[] = {"zenity", "kdialog", "xmessage", "xdg-open"};

  explicit DialogStandIns(const TempDir& tmp)
      : folder_(tmp.mkdir("dialog-stand-ins")), record_(tmp.path("dialog-stand-ins.log")) {
    for (std::string_view name : names) {
      const std::string program = tmp.write(
          "dialog-stand-ins/" + std::string{name},
          "#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '" + record_ +
              "'\necho \"($0:$$): Gtk-WARNING **: cannot open display: $DISPLAY\" >&2\nexit 1\n");
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
  }

  // A search path with the stand-ins before `rest`.
  std::string pathBefore(std::string_view rest) const { return folder_ + ":" + std::string{rest}; }

  // One line per start: the program's path and its arguments; "" when none was started.
  std::string started() const { return readAll(record_); }

 private:
  std::string folder_;
  std::string record_;
};

// A dialog program `bin/<name>` in `tmp` that writes its arguments, one a line, to the file
// `args` in `tmp`, prints `answer` and ends with `status`: a dialog the user answered.
inline void writeAnsweringDialog(const TempDir& tmp, const std::string& name,
                                 const std::string& answer, int status) {
  const std::string path =
      tmp.write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                   tmp.path("args") + "'\nprintf '%s' '" + answer + "'\nexit " +
                                   std::to_string(status) + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace recomp::test
