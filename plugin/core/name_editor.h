#pragma once
// The text editor of the name labels, the same in every window: the shared edit box laid over
// a name label (tags 7-22, the text registers H to W) with the label's text. Enter writes the
// name, padded on the left with blanks to the display's width, and moves on; losing the focus
// otherwise closes the editor without writing. A name the meter could not take as one command
// (a "*", a control character) is refused with a beep; one with a comma, which a configuration
// file could not keep, or with a character no single byte holds, with a box that says so. A
// refused or empty name stays in the editor to be put right.
#include <QString>
#include <functional>

#include "platform/controls.h"

namespace plugin {

// Lays the shared edit box over a label (its parent already the label's) with the label's font,
// place and text, `width` wide (a right-justified label keeps its right edge), shows it in
// place of the label and gives it the focus.
void showEditorOverLabel(platform::Edit& editor, platform::Label& label, int width);

// Lays the editor over the label (its parent already the label's) and gives it the focus,
// its whole text selected; exit and keyPress become its handlers. It carries no trailing
// character and takes at most `displayDigits` characters.
void showNameEditor(platform::Edit& editor, platform::Label& label, int displayDigits,
                    platform::NotifyEvent exit, platform::KeyPressEvent keyPress);

// The key handler of the name editor over `label`. On an accepted Enter the label shows the
// padded name, write(register letter, name) sends it (for tags 7-22), close() hides the
// editor and the focus moves on. Any other key beyond the display's width is discarded.
void nameEditorKeyPress(platform::Edit& editor, platform::Label* label, int displayDigits, char& key,
                        const std::function<void(const QString& reg, const QString& name)>& write,
                        const std::function<void()>& close);

}  // namespace plugin
