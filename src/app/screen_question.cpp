// The question asked before a running build is thrown away: a panel over the dimmed screen
// with its sentence and two buttons, the one that keeps building the primary one.
#include <chrono>
#include <mutex>
#include <string_view>

#include "app/app.h"
#include "ui/layout.h"
#include "ui/palette.h"

namespace recomp::app {
namespace {

// A Cancel this soon after the setup started loses little: it stops without asking.
constexpr std::chrono::minutes askAfter{1};

// The panel, in the middle of the window.
constexpr double panelWidth = 480, panelHeight = 140;
constexpr double panelLeft = (ui::windowWidth - panelWidth) / 2;
constexpr double panelTop = 190;
constexpr double panelInset = 24;
constexpr double answerWidth = 180, answerHeight = 40;

struct Wording {
  std::string_view sentence, stop;
};

Wording wordingOf(Question q) {
  switch (q) {
    case Question::close:
      return {"A build is running. Stop it and close?", "Stop and close"};
    case Question::cancel:
      return {"A build is running. Stop it?", "Stop the build"};
  }
  return {};
}

}  // namespace

bool App::holdClose() {
  // Screenshot mode has no build to keep and ends as it always has.
  if (scr != screenWork || !shots.empty()) return false;
  if (question == Question::close) {
    question.reset();  // asked twice: the answer is to keep building
  } else {
    question = Question::close;
    kit.focus.reset();  // the screen's buttons no longer answer
  }
  return true;
}

void App::askToCancel() {
  bool longRun = false;
  {
    std::lock_guard lock{mu};
    longRun = pid != 0 && clock() - setupStart > askAfter;
  }
  if (!longRun) {
    cancel();
    return;
  }
  question = Question::cancel;
  kit.focus.reset();
}

void App::drawQuestion(gfx::DrawList& target, gfx::Point cursor) {
  using namespace ui;
  if (!question) return;
  const Question q = *question;
  const Wording words = wordingOf(q);
  kit.nextHits.clear();
  kit.hover = false;
  kit.cursor = cursor;
  kit.scope = questionScope;

  kit.rect(target, 0, 0, windowWidth, windowHeight, shade);
  kit.round(target, panelLeft - 1, panelTop - 1, panelWidth + 2, panelHeight + 2, 11, edge);
  kit.round(target, panelLeft, panelTop, panelWidth, panelHeight, 10, panel);
  const auto sentence = kit.wrap(words.sentence, 17, faceBold, panelWidth - 2 * panelInset);
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    kit.text(target, sentence[i], panelLeft + panelInset,
             panelTop + 30 + 26.0 * static_cast<double>(i), 17, faceBold, ink);
  }
  const double row = panelTop + panelHeight - panelInset - answerHeight;
  kit.button(target, panelLeft + panelInset, row, answerWidth, answerHeight, words.stop, false,
             true, [this, q] {
               question.reset();
               if (q == Question::close) {
                 quitting = true;  // the next tick closes as the close button always has
               } else {
                 cancel();
               }
             });
  kit.button(target, panelLeft + panelWidth - panelInset - answerWidth, row, answerWidth,
             answerHeight, "Keep building", true, true, [this] { question.reset(); });
}

}  // namespace recomp::app
