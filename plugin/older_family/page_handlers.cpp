// The page handlers: a change of a combo, check box, radio group or edit on the pages
// becomes a register write and a read-back.
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::Component;

void TChild::RGroupOnClick(Component*) {}
void TChild::CharacterSend(Component*) {}
void TChild::SourceExit(Component*) {}
void TChild::SourceChange(Component*) {}
void TChild::SPSourceChange(Component*) {}
void TChild::FormatDisplay(Component*) {}
void TChild::ResultProcessing(Component*) {}
void TChild::LogStampChange(Component*) {}
void TChild::SPModeChange(Component*) {}
void TChild::SPTrackingChange(Component*) {}
void TChild::ResetValueChange(Component*) {}
void TChild::SPTrackingResetClick(Component*) {}
void TChild::TrapDel(Component*, unsigned short&, unsigned) {}
void TChild::IgnoreKeys(Component*, char&) {}

}  // namespace older_family
