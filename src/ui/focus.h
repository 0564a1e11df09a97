// The keyboard focus: which button of the screen Tab has moved to. A frame's regions are made
// afresh each time, so the focus names a button by what stays the same from frame to frame:
// the screen it is on, its label and, among buttons with that label, its place.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "ui/kit.h"

namespace recomp::ui {

// The focus of the button behind region `h`.
Focus focusOf(const hit& h);

// The region of `hits` that `focus` names; null when that button is not there (any more).
const hit* findFocus(std::span<const hit> hits, const Focus& focus);

// The focus in the next frame's `hits`: `focus` where its button still is; otherwise, when a key
// pressed that button at place `pressedAt` of the last frame (the press may have relabelled
// it), the button now at that place on the same screen; otherwise none.
std::optional<Focus> followFocus(std::span<const hit> hits, const Focus& focus,
                                 std::optional<std::size_t> pressedAt);

// One step through `hits` in the order they were drawn, wrapping around: the region after the
// focused one (backwards: before it), or from no focus, or a focus whose button is gone, the
// first (backwards: the last). None when there is no region.
std::optional<Focus> stepFocus(std::span<const hit> hits, const std::optional<Focus>& current,
                               bool backwards);

}  // namespace recomp::ui
