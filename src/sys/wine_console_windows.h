// Wine's pseudo console and the console of the program that makes one.
#pragma once

namespace recomp::sys {

// Whether the program runs under Wine (its ntdll exports wine_get_version).
bool underWine();

// Under Wine a pseudo console renders its child's output only when this program's standard
// output is a console, which a GUI program started from the desktop or a file manager does not
// have: it then gets a console of its own, hidden. Nothing happens on Windows or when there is
// a console already.
void consoleForPseudoConsoles();

}  // namespace recomp::sys
