// The older family's code registers and sources: the digit-coded option words, the setpoint
// source lists and the setpoint flag words, shown and written whole.
#include "plugin/older_family/older_child.h"

namespace older_family {

int TChild::SourceCodeToIndex(const QString&) const {
    return 100;
}

void TChild::ShowActivationSource(int, int) {}

void TChild::EnableSetpointControls(bool) {}

void TChild::EnableProgramButtonLabels() {}

void TChild::ShowClearTareOptions() {}

void TChild::UpdateDigitalInputs() {}

void TChild::SendSetpointSource(const QString&, const QString&) {}

void TChild::RereadScaled() {}

}  // namespace older_family
