// The generic window's live values and page changes: the Display page polls the ticked live
// values twice a second while the meter is live; the "Calibration" page runs the meter clock
// (the family's clock handlers show the PC's time, read the meter clock twice a second and
// set it from the PC's clock on request).

#include "host/host_interface.h"
#include "platform/convert.h"
#include "plugin/generic/generic_child.h"

namespace generic {

using platform::Component;

void TChild::PollEnable(Component*) {
    Timer1->setEnabled(true);
}

// One poll cycle: every tick follows the host's live flag (no backlog test).
void TChild::PollMeter(Component*) {
    livePolling.follow(*Timer1, meterLive());
    // The reads of the last poll are not answered yet (the meter is silent): none is added.
    if (portOpen() && livePolling.previousPollWaits(host()->SendQueueCount(), CommandsQueued())) return;
    const struct {
        platform::CheckBox* box;
        const char* read;
        platform::Label* label;
    } values[] = {
        {CheckBox7, "SR2", Label107},   {CheckBox8, "SR3", Label108},   {CheckBox9, "SR4", Label111},
        {CheckBox10, "SR5", Label112},  {CheckBox12, "SR39", Label113}, {CheckBox13, "SR40", Label114},
        {CheckBox14, "SR16", Label115}, {CheckBox15, "SR17", Label116}, {CheckBox1, "SR12", Label20},
        {CheckBox3, "SR13", Label21},
    };
    for (const auto& v : values) {
        if (v.box->Checked())
            SendCommand(QLatin1String(v.read));
        else
            v.label->setCaption(QStringLiteral("-----"));
    }
    SendCommand(QStringLiteral("SR163"));
    SendCommand(QStringLiteral("SR152"));
    livePolling.polled(CommandsQueued());
}

void TChild::ChangePage(Component*) {
    switch (PageControl1->ActivePageIndex()) {
        case 0:
            livePolling.follow(*Timer1, meterLive());
            Timer2->setEnabled(false);
            break;
        case ClockPage:
            livePolling.stop(*Timer1);
            Timer2->setEnabled(true);
            if (meterLive())
                for (int r = 213; r <= 219; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
            break;
        default:
            livePolling.stop(*Timer1);
            Timer2->setEnabled(false);
            break;
    }
}

}  // namespace generic
