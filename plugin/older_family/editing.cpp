// Value editing: the in-place numeric editor's register table, key filters, decimal padding
// and limit handlers, and the text editor of the text registers.
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::Component;

void FamilyChild::OnDblClickNumericEdit(Component*) {}
void FamilyChild::SetUpNumericEdit() {}
void FamilyChild::ValidatePos(Component*, char&) {}
void FamilyChild::ValidateNeg(Component*, char&) {}
void FamilyChild::ValidateFloat(Component*, char&) {}
void FamilyChild::PadDecimals() {}
void FamilyChild::ConstrainByte(Component*) {}
void FamilyChild::ConstrainOctal(Component*) {}
void FamilyChild::ConstrainWord(Component*) {}
void FamilyChild::ConstrainLong(Component*) {}
void FamilyChild::ConstrainInt(Component*) {}
void FamilyChild::ConstrainFloat(Component*) {}
void FamilyChild::ConstrainWindup(Component*) {}
void FamilyChild::ConstrainCycleTime(Component*) {}
void FamilyChild::ConstrainPD(Component*) {}
void FamilyChild::ConstrainI(Component*) {}
void FamilyChild::ConstrainWeek(Component*) {}

void TChild::SetUpNumericEdit() {}
void TChild::DblClickTextEdit(Component*) {}

}  // namespace older_family
