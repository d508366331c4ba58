/*
 * Connects the host's exported calls to this family's window: a module's static Deliverable stores
 * its window factory, and _ShowChild passes that factory to the shared window entry points, which
 * work on ChildForm and use isNotesLine. The macro at the end defines the other exports in the
 * same way. A Deliverable must be constructed before _ShowChild runs, or showing throws.
 */
#include "plugin/older_family/family_entry_points.h"

#include "platform/errors.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "plugin/core/window_entry_points.h"
#include "plugin/core/window_objects.h"
#include "plugin/older_family/older_child.h"
#include "plugin/pages/file_text.h"

namespace older_family {

namespace {

WindowFactory Factory = nullptr;
FamilyChild* ChildForm = nullptr;

}  // namespace

Deliverable::Deliverable(WindowFactory factory) {
    // A later Deliverable replaces the factory stored by an earlier one.
    Factory = factory;
}

FamilyChild* familyChild() {
    return ChildForm;
}

}  // namespace older_family

using older_family::ChildForm;

namespace {
plugin::WindowEntryPoints<older_family::FamilyChild> entryPoints() {
    return plugin::WindowEntryPoints<older_family::FamilyChild>(ChildForm, plugin::isNotesLine);
}
}  // namespace

bool _ShowChild(host::HostInterface* window, const char* model, const char* version) {
    // The window objects are exported with the entry points.
    (void)&_DLGKFactor;
    (void)&_DLGForm;
    (void)&_CalibrateAnalog;
    (void)&_Child;
    return entryPoints().show(window, model, version, [](host::HostInterface* host) {
        // With no Deliverable constructed the factory is still null, so this error is thrown
        // instead of calling a null pointer.
        if (!older_family::Factory)
            throw platform::Error(QStringLiteral("The plug-in has no window to show"));
        return older_family::Factory(host);
    });
}

void _LoadData(const char* fileName) {
    entryPoints().load(fileName,
                       [](older_family::FamilyChild& child, const QString& name) { child.LoadData(name); });
}

CORVANE_DEFINE_WINDOW_ENTRY_POINTS(older_family::FamilyChild, ChildForm, plugin::isNotesLine)
