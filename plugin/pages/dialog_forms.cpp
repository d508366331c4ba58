/*
 * Runs the embedded dialog resources' registration once per process, however often
 * registerDialogForms is called.
 */
#include "plugin/pages/dialog_forms.h"

#include <QtGlobal>

static void initDialogResources() {
    Q_INIT_RESOURCE(plugin_dialogs);
}

namespace plugin {

void registerDialogForms() {
    static const bool done = (initDialogResources(), true);
    (void)done;
}

}  // namespace plugin
