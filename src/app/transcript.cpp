// The transcript: console text turned into lines, with step lines picked out.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/step_line.h"
#include "sys/unicode.h"

namespace recomp::app {

void App::out(std::string_view s, sys::File* logf, std::uint64_t gen) {
  // The log gets the text before the generation check, so it also keeps what the transcript drops.
  if (logf != nullptr && logf->isOpen()) {
    std::string copy{s};
    // In the log "10%\r20%" becomes two lines; in the transcript the carriage return clears the
    // open line and leaves "20%".
    std::ranges::replace(copy, '\r', '\n');
    (void)logf->write(copy);
  }
  std::lock_guard lock{mu};
  if (gen != anyBuild && gen != generation) return;
  appendTranscript(s);
}

// Needs at least one entry in lines, the last being the open line; out() calls this with mu held.
void App::appendTranscript(std::string_view s) {
  std::string* open = &lines.back();
  for (std::size_t pos = 0; pos < s.size();) {
    const char c = s[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // nextCodePoint moves pos past the sequence, hence no increment here.
      sys::appendUtf8(*open, sys::nextCodePoint(s, pos));
      continue;
    }
    ++pos;
    switch (c) {
      case '\t': open->append(4, ' '); break;
      case '\r': open->clear(); break;
      case '\n':
        if (auto found = parseStepLine(*open)) {
          step = found->step;
          steps = found->steps;
          stepText = std::move(found->text);
        }
        lines.emplace_back();
        if (lines.size() > maxLines) lines.pop_front();
        // The old pointer names the finished line, which pop_front may just have removed.
        open = &lines.back();
        break;
      default: open->push_back(c);
    }
  }
}

void App::setReason(std::string s, std::uint64_t gen) {
  std::lock_guard lock{mu};
  if (gen != anyBuild && gen != generation) return;
  reason = std::move(s);
}

}  // namespace recomp::app
