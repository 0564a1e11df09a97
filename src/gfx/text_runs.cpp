/*
 * Cuts a line of UTF-8 into runs of one font and one bidirectional level and returns them in
 * visual order. A first pass decodes the characters, picks their fonts and notes whether any calls
 * for the bidirectional algorithm; only then is FriBidi asked for levels, which otherwise stay 0.
 * Runs are built in stored order and moved as wholes, so the byte range of a right-to-left run
 * still reads in logical order.
 */
#include "gfx/text_runs.h"

#include <fribidi.h>

#include <algorithm>

#include "core/utf8.h"

namespace recomp::gfx {
namespace {

constexpr char32_t replacementCharacter = 0xfffd;

// Whether a character makes the bidirectional algorithm move anything in a left-to-right
// paragraph: a right-to-left letter or an explicit embedding, override or isolate.
bool movesText(FriBidiCharType type) {
  return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type);
}

struct Logical {
  TextRun run;
  FriBidiLevel level = 0;
};

// Unicode's rule L2: from the highest level down to the lowest odd one, every stretch of runs
// at that level or higher is reversed.
void reorder(std::vector<Logical>& runs) {
  // lowestOdd starts above every valid level, so without an odd level the loop below does not run.
  FriBidiLevel highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;
  for (const Logical& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2 == 1) lowestOdd = std::min(lowestOdd, r.level);
  }
  // Runs A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 reverses B C D, which
  // gives A D C B E.
  for (FriBidiLevel level = highest; level >= lowestOdd && level > 0; --level) {
    for (auto it = runs.begin(); it != runs.end();) {
      if (it->level < level) {
        ++it;
        continue;
      }
      const auto stretchEnd =
          std::find_if(it, runs.end(), [&](const Logical& r) { return r.level < level; });
      std::reverse(it, stretchEnd);
      it = stretchEnd;
    }
  }
}

}  // namespace

std::vector<TextRun> textRuns(std::string_view line, const FontChooser& fontOf) {
  std::vector<std::size_t> starts;
  std::vector<FriBidiChar> cps;
  std::vector<int> fonts;
  bool bidi = false;
  int previous = -1;
  for (std::size_t i = 0; i < line.size();) {
    auto [n, cp] = decodeUtf8(line.substr(i));
    if (cp == char32_t(-1)) cp = replacementCharacter;
    starts.push_back(i);
    cps.push_back(cp);
    previous = fontOf(cp, previous);
    fonts.push_back(previous);
    // No ASCII character moves text, so plain lines skip the type lookup.
    if (cp >= 0x80 && !bidi) bidi = movesText(fribidi_get_bidi_type(cp));
    i += n;
  }
  // A closing entry, so that starts[i + 1] ends the last character too.
  starts.push_back(line.size());

  const auto count = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiLevel> levels(cps.size(), 0);
  if (bidi) {
    std::vector<FriBidiCharType> types(cps.size());
    fribidi_get_bidi_types(cps.data(), count, types.data());
    for (std::size_t i = 0; i < cps.size(); ++i) {
      // As strong left-to-right characters, slashes keep the right-to-left names on either side of
      // them in stored order, so a path's parts do not swap places. This must come before the
      // types are used for brackets and levels.
      if (cps[i] == '/' || cps[i] == '\\') types[i] = FRIBIDI_TYPE_LTR;
    }
    std::vector<FriBidiBracketType> brackets(cps.size());
    fribidi_get_bracket_types(cps.data(), count, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction,
                                            levels.data()) == 0) {
      std::fill(levels.begin(), levels.end(), 0);  // out of memory: left to right as stored
    }
  }

  std::vector<Logical> runs;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (runs.empty() || runs.back().run.font != fonts[i] || runs.back().level != levels[i]) {
      runs.push_back({.run = {.begin = starts[i],
                              .end = starts[i + 1],
                              .font = fonts[i],
                              .rightToLeft = levels[i] % 2 == 1},
                      .level = levels[i]});
    } else {
      runs.back().run.end = starts[i + 1];
    }
  }
  if (bidi) reorder(runs);
  std::vector<TextRun> visual;
  visual.reserve(runs.size());
  for (const Logical& r : runs)
    visual.push_back(r.run);
  return visual;
}

}  // namespace recomp::gfx
