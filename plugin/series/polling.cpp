// Live-value polling on the Display page and the meter clock on the clock page. Both only
// send reads (and the clock writes); the replies are shown by the reply dispatcher.
#include <algorithm>

#include "host/host_interface.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/edit_rules.h"
#include "plugin/pages/bargraph.h"

namespace plugin {

namespace {

// The host's backlog above which a poll cycle is skipped.
constexpr int PollBacklog = 20;
constexpr int DisplayPage = 0;
constexpr int ClockPage = 12;
constexpr int DisplaySettingsPage = 1;

}  // namespace

void TChild::PollEnable(platform::Component*) {
    Timer1->setEnabled(true);
}

void TChild::PollMeter(platform::Component*) {
    if (host_ && host_->ProgressPosition() > PollBacklog) {
        // Skip this cycle and wait longer, up to the cap, so polling never adds to a queue
        // that is not draining; a backlog of 20 or less polls at the interval reached.
        Timer1->setInterval(std::min(Timer1->Interval() * 2, PollIntervalCap));
        return;
    }
    if (profile_.pollIntervalReset) Timer1->setInterval(PollInterval);
    livePolling_.follow(*Timer1, meterLive());
    // The reads of the last poll are not answered yet (the meter is silent): none is added.
    if (portOpen() && livePolling_.previousPollWaits(host_->SendQueueCount(), CommandsQueued())) return;

    const struct {
        platform::CheckBox* box;
        const char* read;
        platform::Label* label;
    } values[] = {
        {CheckBox7, "SR2", Label107},    {CheckBox8, "SR3", Label108},   {CheckBox9, "SR4", Label111},
        {CheckBox10, "SR5", Label112},   {CheckBox12, "SR39", Label113}, {CheckBox13, "SR40", Label114},
        {CheckBox14, "SR16", Label115},  {CheckBox15, "SR17", Label116}, {CheckBox207, "SR12", Label158},
        {CheckBox208, "SR13", Label290},
    };
    for (const auto& v : values) {
        if (v.box->Checked())
            SendCommand(QLatin1String(v.read));
        else
            v.label->setCaption(QStringLiteral("-----"));
    }
    // Annunciators, front-panel buttons, pins and inputs, brightness.
    for (const char* read : {"SR163", "SR151", "SR152", "SR148"}) SendCommand(QLatin1String(read));
    livePolling_.polled(CommandsQueued());
}

void TChild::GetTime(platform::Component*) {
    Label270->setCaption(platform::formatDateTime(QStringLiteral("hh:nn:ss dddd, d mmm yyyy"), Now()));
    if (meterLive()) SendCommand(QStringLiteral("SR213"));
}

void TChild::StopClock(platform::Component*) {
    Timer2->setEnabled(false);
}

void TChild::ChangePage(platform::Component*) {
    const int page = PageControl1->ActivePageIndex();
    if (page == DisplayPage) {
        livePolling_.follow(*Timer1, meterLive());
        Timer2->setEnabled(false);
    } else if (page == ClockPage) {
        livePolling_.stop(*Timer1);
        Timer2->setEnabled(true);
        if (meterLive())
            for (int r = 213; r <= 219; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
    } else {
        livePolling_.stop(*Timer1);
        Timer2->setEnabled(false);
        // The colour band preview of the bargraph is drawn afresh when its page is shown.
        if (page == DisplaySettingsPage && profile_.pieces.bargraph) DrawBargraphBands(*this);
    }
}

// Writes the PC's date and time into the meter clock, then reads the clock back.
void TChild::SetClock(platform::Component*) {
    for (const QString& command : ClockCommands()) SendCommand(command);
}

QStringList TChild::ClockCommands() const {
    return meterClockCommands(Now());
}

}  // namespace plugin
