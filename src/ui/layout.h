// Where things stand in the window, in logical pixels: the window's size and the lines that
// the chrome and every screen are laid out on. The screens' own one-off positions stay beside
// their drawing; what two places share is named here.
#pragma once

namespace recomp::ui {

inline constexpr int windowWidth = 900;
inline constexpr int windowHeight = 580;

// The content column: text and cards start at `left`, right-aligned things end at `right`.
inline constexpr double left = 36;
inline constexpr double right = 864;
inline constexpr double contentWidth = right - left;

// The header band with the accent strip along its foot.
inline constexpr double headerHeight = 96;
inline constexpr double accentStripHeight = 4;

// The heading line of the progress and result screens: bold text this high at `left`.
inline constexpr double headingTop = 120;
inline constexpr double headingSize = 24;

// Inside a card: its label and its fields start here; a folder path is fitted to `pathWidth`.
inline constexpr double cardInset = 56;
inline constexpr double pathWidth = 600;

// The console panels of the progress and failure screens: lines in the monospaced face, 12
// pixels high, 16.5 apart, inset 16 from the panel's sides.
inline constexpr double consoleLeft = left + 16;
inline constexpr double consoleWidth = contentWidth - 32;
inline constexpr double consoleLineHeight = 16.5;

// Lines of the start and ready screens that show this system's own paths and notes, which the
// screenshot comparison between the systems masks (tools/shots_diff.cpp).
inline constexpr double gamePathTop = 190;     // start: the game folder in its card
inline constexpr double buildFolderTop = 296;  // start: the build folder in its card
inline constexpr double notesTop = 376;        // start: the port's notes for this system
inline constexpr double notesLineHeight = 22;
inline constexpr double builtInTop = 156;  // ready: "Built in <build folder>"

// Buttons: the corner radius, and the keyboard focus ring, `focusRingWidth` wide and
// `focusGap` outside the button's edge.
inline constexpr double buttonRadius = 8;
inline constexpr double focusGap = 2;
inline constexpr double focusRingWidth = 2;

// The foot of the screen: a closing line of text, the row of buttons of the build screens,
// and the notice line under everything.
inline constexpr double footLineTop = 506;
inline constexpr double buttonRowTop = 518;
inline constexpr double messageTop = 548;

}  // namespace recomp::ui
