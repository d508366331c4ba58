// The data files: configuration, one-table linearization, log text, macro source and
// compiled code, written into the file the host created and read from a file's text.
#include "plugin/older_family/older_child.h"

namespace older_family {

void FamilyChild::SaveConfiguration(int) {}
void FamilyChild::SaveLinTable(int) {}
void FamilyChild::LoadLinTable(const QString&) {}
QString FamilyChild::FileHeader(const QString&) const {
    return {};
}
bool FamilyChild::CheckNumberText(const QString&) {
    return false;
}

void TChild::SaveLog(int) {}
void TChild::SaveSource(int) {}
void TChild::SaveCompiled(int) {}
void TChild::SaveLoadedCode(int) {}
void TChild::LoadSource(const QString&) {}
void TChild::LoadCompiled(const QString&) {}

}  // namespace older_family
